/// @file
/// CZelvansTimer: the clock of one model. Reads elapsed milliseconds since it
/// was started or reset, pauses and resumes without losing its reading. Uses
/// the platform's high-resolution counter when there is one, else the
/// millisecond clock (whose wrap at 2^32 is harmless).
#pragma once

#include <zelvans/export.h>

#include <cstdint>

/// A model's clock, in milliseconds. The world makes and owns one per model.
class ZELVANS_API CZelvansTimer {
public:
    std::int64_t frequency;               ///< counter ticks per second
    float msPerTick;                      ///< (1 / frequency) * 1000
    std::uint32_t startTime;              ///< millisecond clock at the start
    std::int64_t startCount;              ///< counter at the start
    std::uint32_t usePerformanceCounter;  ///< 1: counter, 0: millisecond clock
    std::int32_t pauseCount;              ///< 0 running, 1 paused
    double pausedTime;                    ///< reading saved by Pause and Reset
    char name[64];                        ///< at most 63 characters

    /// Copies the name (may be null: empty) and starts the timer.
    explicit CZelvansTimer(const char* name);
    /// Nothing to free.
    ~CZelvansTimer();

    /// Elapsed milliseconds; the saved reading while paused.
    double GetTime();
    /// Restarts the reading at 0 (a paused timer keeps its paused reading).
    void Reset();
    /// Freezes the reading; pauses do not nest.
    void Pause();
    /// Continues from the frozen reading.
    void UnPause();
};
