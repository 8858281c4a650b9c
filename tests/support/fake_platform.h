// A platform whose clocks, keys and cursor the test sets by hand, and which
// records debugger output and message boxes. Install it for a scope with
// ScopedFakePlatform so tests never sleep or read the wall clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zelvans/platform.h>

namespace zelvans::testing {

class FakePlatform : public platform::Platform {
public:
    // false makes the timer fall back to the millisecond clock.
    bool hasCounter = true;
    std::int64_t frequency = 1000000;  // ticks per second
    std::int64_t counter = 0;
    std::uint32_t milliseconds = 0;
    std::uint32_t ticks = 0;
    std::uint8_t keys[256] = {};
    int cursorX = 0;
    int cursorY = 0;
    std::string debugOutput;
    std::vector<std::string> messageBoxes;

    // Moves the counter, the millisecond clock and the tick count together.
    void AdvanceMs(double ms);
    void SetKey(std::uint8_t key, bool down) { keys[key] = down ? 0x80 : 0; }

    bool CounterFrequency(std::int64_t* ticksPerSecond) override;
    std::int64_t CounterNow() override { return counter; }
    std::uint32_t MillisecondClock() override { return milliseconds; }
    std::uint32_t TickCount() override { return ticks; }
    void KeyboardState(std::uint8_t out[256]) override;
    void CursorPosition(int* x, int* y) override;
    void SetCursorPosition(int x, int y) override;
    void DebugOutput(const char* text) override { debugOutput += text; }
    void MessageBox(const char* text, const char* caption) override;
};

// Installs a FakePlatform for its lifetime.
class ScopedFakePlatform {
public:
    ScopedFakePlatform() { platform::SetCurrent(&fake); }
    ~ScopedFakePlatform() { platform::SetCurrent(nullptr); }
    ScopedFakePlatform(const ScopedFakePlatform&) = delete;
    ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;

    FakePlatform* operator->() { return &fake; }
    FakePlatform fake;
};

}  // namespace zelvans::testing
