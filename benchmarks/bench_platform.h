// A platform whose clock the benchmarks move by hand, so playback sees the
// frame times it is given; never blocks on a message box.
#pragma once

#include <cstdint>

#include <zelvans/platform.h>

namespace zelvans::bench {

class ManualClock : public platform::Platform {
public:
    std::int64_t microseconds = 0;

    void AdvanceMs(double ms) { microseconds += static_cast<std::int64_t>(ms * 1000.0); }

    bool CounterFrequency(std::int64_t* f) override {
        *f = 1000000;
        return true;
    }
    std::int64_t CounterNow() override { return microseconds; }
    std::uint32_t MillisecondClock() override { return static_cast<std::uint32_t>(microseconds / 1000); }
    std::uint32_t TickCount() override { return MillisecondClock(); }
    void KeyboardState(std::uint8_t keys[256]) override {
        for (int i = 0; i < 256; ++i) keys[i] = 0;
    }
    void CursorPosition(int* x, int* y) override { *x = *y = 0; }
    void SetCursorPosition(int, int) override {}
    void DebugOutput(const char*) override {}
    void MessageBox(const char*, const char*) override {}
};

struct ScopedClock {
    ManualClock clock;
    ScopedClock() { platform::SetCurrent(&clock); }
    ~ScopedClock() { platform::SetCurrent(nullptr); }
};

}  // namespace zelvans::bench
