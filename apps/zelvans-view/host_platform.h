// The host's platform services: the engine's built-in keyboard and cursor
// (fed by the window's events), with a clock that is either the real one or a
// simulated one that advances by exactly one frame per rendered frame, so that
// headless runs produce the same frames however fast the machine draws.
#pragma once

#include <cstdint>

#include <zelvans/platform.h>

class HostPlatform final : public zelvans::platform::Platform {
public:
    // Installs itself as the engine's platform; restores the previous one on
    // destruction.
    explicit HostPlatform(bool simulatedClock);
    ~HostPlatform() override;
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    // Simulated clock only: moves time forward.
    void Advance(double milliseconds) { simulatedMs_ += milliseconds; }
    // Milliseconds since the host started, on whichever clock is in use.
    double NowMs();

    bool CounterFrequency(std::int64_t* ticksPerSecond) override;
    std::int64_t CounterNow() override;
    std::uint32_t MillisecondClock() override;
    std::uint32_t TickCount() override;
    void KeyboardState(std::uint8_t keys[256]) override;
    void CursorPosition(int* x, int* y) override;
    void SetCursorPosition(int x, int y) override;
    void DebugOutput(const char* text) override;
    void MessageBox(const char* text, const char* caption) override;

private:
    zelvans::platform::Platform& builtIn_;
    bool simulated_;
    double simulatedMs_ = 0.0;
    std::int64_t realStart_ = 0;
    std::int64_t realFrequency_ = 1;
};
