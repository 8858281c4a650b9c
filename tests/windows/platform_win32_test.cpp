// The built-in platform on Windows must be the Win32 services themselves:
// each value is bracketed by direct calls of the function it stands for, so a
// different clock, a scaled counter or a stale copy is caught.
// Before <windows.h>, whose MessageBox macro would rename the member.
#include <zelvans/platform.h>

#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#undef MessageBox

namespace {

using zelvans::platform::Current;

// True when `value` lies in [before, after] on a clock that wraps at 2^32.
bool Between(std::uint32_t before, std::uint32_t value, std::uint32_t after) {
    return static_cast<std::uint32_t>(value - before) <= static_cast<std::uint32_t>(after - before);
}

TEST(Win32Platform, ClocksAreTheWin32Clocks) {
    std::uint32_t before = timeGetTime();
    std::uint32_t ms = Current().MillisecondClock();
    std::uint32_t after = timeGetTime();
    EXPECT_TRUE(Between(before, ms, after)) << before << " " << ms << " " << after;

    before = GetTickCount();
    std::uint32_t ticks = Current().TickCount();
    after = GetTickCount();
    EXPECT_TRUE(Between(before, ticks, after)) << before << " " << ticks << " " << after;
}

TEST(Win32Platform, CounterIsThePerformanceCounter) {
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    std::int64_t reported = 0;
    ASSERT_TRUE(Current().CounterFrequency(&reported));
    EXPECT_EQ(reported, frequency.QuadPart);

    LARGE_INTEGER before{}, after{};
    QueryPerformanceCounter(&before);
    std::int64_t now = Current().CounterNow();
    QueryPerformanceCounter(&after);
    EXPECT_GE(now, before.QuadPart);
    EXPECT_LE(now, after.QuadPart);
}

// Restores the thread's keyboard state after a test has set it.
class KeyboardStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GetKeyboardState(saved_)); }
    void TearDown() override { SetKeyboardState(saved_); }
    BYTE saved_[256] = {};
};

TEST_F(KeyboardStateTest, ReadsEveryKeyOfTheThreadsState) {
    namespace p = zelvans::platform;
    struct Case {
        std::uint8_t key;
        BYTE state;  // 0x80 down, 0x01 toggled
    };
    const Case cases[] = {
        {'W', 0x80},         {'S', 0x00},          {p::kKeyShift, 0x80}, {p::kKeyControl, 0x81},
        {p::kKeyLeft, 0x80}, {p::kKeyRight, 0x00}, {p::kKeyUp, 0x01},    {p::kKeyDown, 0x80},
        {0x00, 0x80},        {0xFF, 0x80},
    };
    BYTE set[256] = {};
    for (const Case& c : cases) set[c.key] = c.state;
    ASSERT_TRUE(SetKeyboardState(set));

    std::uint8_t keys[256];
    for (std::uint8_t& k : keys) k = 0x5A;  // stale values must not survive
    Current().KeyboardState(keys);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(keys[i] & 0x81, set[i]) << "virtual key " << i;
    }
}

// Puts the cursor back where the test found it.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GetCursorPos(&saved_)); }
    void TearDown() override { SetCursorPos(saved_.x, saved_.y); }
    POINT saved_{};
};

TEST_F(CursorTest, SetAndReadTheSystemCursor) {
    const POINT targets[] = {{12, 34}, {0, 0}, {101, 7}};
    for (const POINT& t : targets) {
        Current().SetCursorPosition(t.x, t.y);
        POINT system{};
        ASSERT_TRUE(GetCursorPos(&system));
        EXPECT_EQ(system.x, t.x);
        EXPECT_EQ(system.y, t.y);
        int x = -1, y = -1;
        Current().CursorPosition(&x, &y);
        EXPECT_EQ(x, t.x);
        EXPECT_EQ(y, t.y);
    }
    // Host cursor events are not needed on Windows, but a host that forwards
    // them still moves the one real cursor.
    zelvans::platform::SetHostCursor(40, 50);
    int x = -1, y = -1;
    Current().CursorPosition(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
}

TEST_F(KeyboardStateTest, HostKeysDoNotOverrideTheRealKeyboard) {
    BYTE none[256] = {};
    ASSERT_TRUE(SetKeyboardState(none));
    zelvans::platform::SetHostKey('W', true);
    std::uint8_t keys[256];
    Current().KeyboardState(keys);
    zelvans::platform::SetHostKey('W', false);
    EXPECT_EQ(keys['W'], 0);
}

// OutputDebugStringA hands its text to a debugger by raising
// DBG_PRINTEXCEPTION_C; a vectored handler sees it first, as a debugger would.
std::string g_debuggerText;
int g_debuggerCalls = 0;

LONG CALLBACK CatchDebugPrint(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode == DBG_PRINTEXCEPTION_C && r->NumberParameters >= 2) {
        g_debuggerText.assign(reinterpret_cast<const char*>(r->ExceptionInformation[1]),
                              static_cast<std::size_t>(r->ExceptionInformation[0]) - 1);
        ++g_debuggerCalls;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(Win32Platform, DebugOutputReachesTheDebugger) {
    PVOID handler = AddVectoredExceptionHandler(1, CatchDebugPrint);
    ASSERT_NE(handler, nullptr);
    const std::string texts[] = {"", "Matrix:\n 1 0 0 0\n", std::string(4000, 'x')};
    for (const std::string& text : texts) {
        g_debuggerText = "stale";
        g_debuggerCalls = 0;
        Current().DebugOutput(text.c_str());
        EXPECT_EQ(g_debuggerCalls, 1);
        EXPECT_EQ(g_debuggerText, text);
    }
    RemoveVectoredExceptionHandler(handler);
}

// The message box is read and dismissed by a CBT hook as soon as it is
// activated, so the test does not wait for a user.
HHOOK g_hook = nullptr;
std::string g_boxCaption;
std::string g_boxText;
bool g_boxSeen = false;

LRESULT CALLBACK ReadAndDismissBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && !g_boxSeen) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char buffer[256] = {};
        GetWindowTextA(box, buffer, sizeof buffer);
        g_boxCaption = buffer;
        // 0xFFFF is the id of the message box's static text control.
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
        g_boxText = buffer;
        g_boxSeen = true;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST(Win32Platform, MessageBoxShowsTextAndCaption) {
    g_hook = SetWindowsHookExA(WH_CBT, ReadAndDismissBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    Current().MessageBox("Joint count exceeds 128", "BVH import");
    UnhookWindowsHookEx(g_hook);
    if (!g_boxSeen) GTEST_SKIP() << "no display: the message box could not be shown";
    EXPECT_EQ(g_boxCaption, "BVH import");
    EXPECT_EQ(g_boxText, "Joint count exceeds 128");
}

}  // namespace
