// Built-in platform services on POSIX systems: a monotonic clock for the
// counter and the millisecond clocks; keyboard and cursor as the host reports
// them; debugger output and message boxes on standard error.
#if !defined(_WIN32)

#include <time.h>

#include <cstdio>
#include <cstring>

#include <zelvans/platform.h>

namespace zelvans::platform {
namespace {

std::int64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class PosixPlatform final : public Platform {
public:
    bool CounterFrequency(std::int64_t* ticksPerSecond) override {
        *ticksPerSecond = 1000000000;
        return true;
    }
    std::int64_t CounterNow() override { return MonotonicNanoseconds(); }
    std::uint32_t MillisecondClock() override {
        return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000);
    }
    std::uint32_t TickCount() override { return MillisecondClock(); }
    void KeyboardState(std::uint8_t keys[256]) override { std::memcpy(keys, keys_, sizeof keys_); }
    void CursorPosition(int* x, int* y) override {
        *x = cursorX_;
        *y = cursorY_;
    }
    // The host owns the real cursor; remember where the engine wants it so
    // the next reading is relative to that point.
    void SetCursorPosition(int x, int y) override {
        cursorX_ = x;
        cursorY_ = y;
    }
    void DebugOutput(const char* text) override { std::fputs(text, stderr); }
    void MessageBox(const char* text, const char* caption) override {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    }

    void SetKey(std::uint8_t key, bool down) { keys_[key] = down ? 0x80 : 0; }

private:
    std::uint8_t keys_[256] = {};
    int cursorX_ = 0;
    int cursorY_ = 0;
};

PosixPlatform& Instance() {
    static PosixPlatform instance;
    return instance;
}

}  // namespace

Platform& BuiltIn() {
    return Instance();
}

void SetHostKey(std::uint8_t virtualKey, bool down) {
    Instance().SetKey(virtualKey, down);
}

void SetHostCursor(int x, int y) {
    Instance().SetCursorPosition(x, y);
}

}  // namespace zelvans::platform

#endif
