// Built-in platform services on Windows.
#if defined(_WIN32)

// platform.h comes first: <windows.h> defines MessageBox as a macro, which
// would rename the interface's member to MessageBoxA if it were seen earlier.
#include <zelvans/platform.h>

#include <windows.h>

#include <mmsystem.h>

#undef MessageBox

namespace zelvans::platform {
namespace {

class Win32Platform final : public Platform {
public:
    bool CounterFrequency(std::int64_t* ticksPerSecond) override {
        LARGE_INTEGER f;
        if (!QueryPerformanceFrequency(&f) || f.QuadPart == 0) return false;
        *ticksPerSecond = f.QuadPart;
        return true;
    }
    std::int64_t CounterNow() override {
        LARGE_INTEGER c;
        QueryPerformanceCounter(&c);
        return c.QuadPart;
    }
    std::uint32_t MillisecondClock() override { return timeGetTime(); }
    std::uint32_t TickCount() override { return GetTickCount(); }
    void KeyboardState(std::uint8_t keys[256]) override { GetKeyboardState(keys); }
    void CursorPosition(int* x, int* y) override {
        POINT p{};
        GetCursorPos(&p);
        *x = p.x;
        *y = p.y;
    }
    void SetCursorPosition(int x, int y) override { SetCursorPos(x, y); }
    void DebugOutput(const char* text) override { OutputDebugStringA(text); }
    void MessageBox(const char* text, const char* caption) override {
        MessageBoxA(nullptr, text, caption, MB_OK);
    }
};

}  // namespace

Platform& BuiltIn() {
    static Win32Platform instance;
    return instance;
}

// Windows reads the real keyboard and cursor; host events are not needed.
void SetHostKey(std::uint8_t, bool) {}
void SetHostCursor(int x, int y) {
    SetCursorPos(x, y);
}

}  // namespace zelvans::platform

#endif
