/*
 * Backs the fake platform's hand-set clocks, keys and cursor: AdvanceMs moves all three clocks
 * together, and each message box is logged as caption, colon, then text.
 */
#include "fake_platform.h"

#include <cstring>

namespace zelvans::testing {

void FakePlatform::AdvanceMs(double ms) {
    // At 1,000,000 ticks per second, 1.5 ms adds 1500 counter ticks but only 1 to the two
    // truncated clocks.
    counter += static_cast<std::int64_t>(ms * static_cast<double>(frequency) / 1000.0);
    milliseconds += static_cast<std::uint32_t>(ms);
    ticks += static_cast<std::uint32_t>(ms);
}

bool FakePlatform::CounterFrequency(std::int64_t* ticksPerSecond) {
    if (!hasCounter) return false;
    *ticksPerSecond = frequency;
    return true;
}

void FakePlatform::KeyboardState(std::uint8_t out[256]) {
    std::memcpy(out, keys, sizeof keys);
}

void FakePlatform::CursorPosition(int* x, int* y) {
    *x = cursorX;
    *y = cursorY;
}

void FakePlatform::SetCursorPosition(int x, int y) {
    cursorX = x;
    cursorY = y;
}

void FakePlatform::MessageBox(const char* text, const char* caption) {
    messageBoxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

}  // namespace zelvans::testing
