/*
 * Measures elapsed milliseconds for a named timer. It uses the platform's counter when that
 * reports a positive frequency and falls back to a 32-bit millisecond clock otherwise. That choice
 * is fixed at construction in usePerformanceCounter, and GetTime, Reset and UnPause all branch on
 * it. Pause freezes the reading in pausedTime, and UnPause moves the start point back so time
 * resumes from that value.
 */
#include <zelvans/platform.h>
#include <zelvans/timer.h>

#include <cstring>

#include "formats/names.h"

CZelvansTimer::CZelvansTimer(const char* timerName)
    : frequency(0),
      msPerTick(0.0f),
      startTime(0),
      startCount(0),
      usePerformanceCounter(0),
      pauseCount(0),
      pausedTime(0.0) {
    zelvans::CopyName(name, sizeof name, timerName);
    zelvans::platform::Platform& platform = zelvans::platform::Current();
    std::int64_t ticksPerSecond = 0;
    if (platform.CounterFrequency(&ticksPerSecond) && ticksPerSecond > 0) {
        frequency = ticksPerSecond;
        usePerformanceCounter = 1;
        startCount = platform.CounterNow();
        // Milliseconds per tick; for example, a frequency of 1,000,000 gives 0.001.
        msPerTick = static_cast<float>((1.0 / static_cast<double>(frequency)) * 1000.0);
    } else {
        startTime = platform.MillisecondClock();
    }
}

CZelvansTimer::~CZelvansTimer() = default;

double CZelvansTimer::GetTime() {
    // While paused, the frozen reading is returned without touching the clock.
    if (pauseCount > 0) return pausedTime;
    zelvans::platform::Platform& platform = zelvans::platform::Current();
    if (usePerformanceCounter) {
        const std::int64_t ticks = platform.CounterNow() - startCount;
        return static_cast<double>(ticks) * static_cast<double>(msPerTick);
    }
    // Unsigned subtraction: a wrap of the clock still gives the elapsed time.
    const std::uint32_t elapsed = platform.MillisecondClock() - startTime;
    return static_cast<double>(elapsed);
}

void CZelvansTimer::Reset() {
    zelvans::platform::Platform& platform = zelvans::platform::Current();
    if (usePerformanceCounter)
        startCount = platform.CounterNow();
    else
        startTime = platform.MillisecondClock();
    pausedTime = GetTime();
}

void CZelvansTimer::Pause() {
    // Pausing again has no effect: pauseCount only reaches 1, so a single UnPause resumes.
    if (pauseCount != 0) return;
    pausedTime = GetTime();
    pauseCount = 1;
}

void CZelvansTimer::UnPause() {
    if (pauseCount > 0) --pauseCount;
    if (pauseCount != 0) return;
    zelvans::platform::Platform& platform = zelvans::platform::Current();
    if (usePerformanceCounter) {
        // Converts the frozen milliseconds back into ticks. With msPerTick 1 and pausedTime 500,
        // startCount becomes now - 500, so GetTime resumes at 500.
        const auto pausedTicks = static_cast<std::int64_t>(pausedTime / static_cast<double>(msPerTick));
        startCount = platform.CounterNow() - pausedTicks;
    } else {
        const auto clock = static_cast<double>(platform.MillisecondClock());
        // Truncate to a signed 64-bit value first so a start before the clock's
        // zero wraps like the clock itself.
        startTime = static_cast<std::uint32_t>(static_cast<std::int64_t>(clock - pausedTime));
    }
}
