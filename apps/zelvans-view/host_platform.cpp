/*
 * Wraps the engine's built-in platform, forwarding input, cursor and debug output to it unchanged.
 * For every clock query it answers from either the real counter or a simulated millisecond count.
 * The constructor records the real start and installs this object as the current platform; the
 * destructor sets the current platform to null. Only Advance moves the simulated time.
 */
#include "host_platform.h"

#include <cstdio>

using zelvans::platform::Platform;

// The simulated clock starts at an arbitrary non-zero tick count so that code
// measuring differences never sees zero as "not started".
static constexpr std::uint32_t kSimulatedTickBase = 100000;

HostPlatform::HostPlatform(bool simulatedClock)
    : builtIn_(zelvans::platform::Current()), simulated_(simulatedClock) {
    // A failed query or a non-positive frequency falls back to 1, so NowMs never divides by zero.
    if (!builtIn_.CounterFrequency(&realFrequency_) || realFrequency_ <= 0) realFrequency_ = 1;
    realStart_ = builtIn_.CounterNow();
    zelvans::platform::SetCurrent(this);
}

HostPlatform::~HostPlatform() {
    zelvans::platform::SetCurrent(nullptr);
}

double HostPlatform::NowMs() {
    if (simulated_) return simulatedMs_;
    return static_cast<double>(builtIn_.CounterNow() - realStart_) * 1000.0 /
           static_cast<double>(realFrequency_);
}

bool HostPlatform::CounterFrequency(std::int64_t* ticksPerSecond) {
    if (!simulated_) return builtIn_.CounterFrequency(ticksPerSecond);
    *ticksPerSecond = 1000000;
    return true;
}

std::int64_t HostPlatform::CounterNow() {
    if (!simulated_) return builtIn_.CounterNow();
    return static_cast<std::int64_t>(simulatedMs_ * 1000.0);
}

std::uint32_t HostPlatform::MillisecondClock() {
    if (!simulated_) return builtIn_.MillisecondClock();
    // Both the millisecond clock and the tick count add the same base: at 0 simulated ms each
    // returns 100000, and at 16.7 ms each returns 100016.
    return kSimulatedTickBase + static_cast<std::uint32_t>(simulatedMs_);
}

std::uint32_t HostPlatform::TickCount() {
    if (!simulated_) return builtIn_.TickCount();
    return kSimulatedTickBase + static_cast<std::uint32_t>(simulatedMs_);
}

void HostPlatform::KeyboardState(std::uint8_t keys[256]) {
    builtIn_.KeyboardState(keys);
}
void HostPlatform::CursorPosition(int* x, int* y) {
    builtIn_.CursorPosition(x, y);
}
void HostPlatform::SetCursorPosition(int x, int y) {
    builtIn_.SetCursorPosition(x, y);
}
void HostPlatform::DebugOutput(const char* text) {
    builtIn_.DebugOutput(text);
}

// A message box would block a headless run; the text goes to standard error.
void HostPlatform::MessageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "zelvans-view: %s: %s\n", caption ? caption : "", text ? text : "");
}
