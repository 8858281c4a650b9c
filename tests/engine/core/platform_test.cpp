/*
 * Checks that a ScopedFakePlatform puts itself behind Current() for its scope and that the
 * built-in platform is back once the scope ends. It also checks that the built-in counter clock
 * runs forward and, away from Windows, returns the keys and cursor fed through the host-input
 * setters.
 */
#include <gtest/gtest.h>
#include <zelvans/platform.h>

#include "fake_platform.h"

namespace {

using zelvans::platform::Current;
using zelvans::testing::ScopedFakePlatform;

TEST(Platform, FakeReplacesAndRestoresBuiltIn) {
    // The built-in platform's address is taken before the fake exists, so the restore can be
    // checked by identity.
    zelvans::platform::Platform* builtIn = &Current();
    {
        ScopedFakePlatform fake;
        EXPECT_EQ(&Current(), &fake.fake);
        fake->AdvanceMs(25);
        EXPECT_EQ(Current().TickCount(), 25u);
        Current().DebugOutput("hello");
        EXPECT_EQ(fake->debugOutput, "hello");
    }
    EXPECT_EQ(&Current(), builtIn);
}

TEST(Platform, BuiltInClocksAdvanceAndHostInputIsSeen) {
    std::int64_t frequency = 0;
    ASSERT_TRUE(Current().CounterFrequency(&frequency));
    EXPECT_GT(frequency, 0);
    std::int64_t a = Current().CounterNow();
    std::int64_t b = Current().CounterNow();
    EXPECT_GE(b, a);

// Host input is how the built-in platform learns keys and cursor away from
// Windows; on Windows it reads the real ones (tests/windows covers that).
#if !defined(_WIN32)
    zelvans::platform::SetHostKey('W', true);
    std::uint8_t keys[256];
    Current().KeyboardState(keys);
    // A held key has bit 0x80 set, and release clears the whole byte to zero.
    EXPECT_EQ(keys['W'] & 0x80, 0x80);
    zelvans::platform::SetHostKey('W', false);
    Current().KeyboardState(keys);
    EXPECT_EQ(keys['W'], 0);

    zelvans::platform::SetHostCursor(12, 34);
    int x = 0, y = 0;
    Current().CursorPosition(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
#endif
}

}  // namespace
