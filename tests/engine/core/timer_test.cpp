/*
 * Checks CZelvansTimer readings in milliseconds on both fake clocks: the performance counter and
 * the 32-bit millisecond tick. The parameter picks which clock the fake offers before each timer
 * is built. A reading starts at 0, Pause freezes it, UnPause continues from the saved reading, and
 * Reset restarts only a running timer. Further tests cover the tick clock wrapping past its
 * maximum, fractional milliseconds from the counter, and names cut to 63 characters.
 */
#include <gtest/gtest.h>
#include <zelvans/timer.h>

#include <cmath>
#include <string>

#include "fake_platform.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

// Every behaviour on both clock paths: the counter and the millisecond clock.
class TimerTest : public ::testing::TestWithParam<bool> {
protected:
    // SetUp runs after the fixture's fake platform is in place, so timers built in the test body
    // see this clock choice. The non-zero start values show that readings count from construction,
    // not from the clock's zero.
    void SetUp() override {
        platform->hasCounter = GetParam();
        platform->counter = 123456789;
        platform->milliseconds = 5000;
    }
    ScopedFakePlatform platform;
};

TEST_P(TimerTest, StartsAtZeroAndGrows) {
    CZelvansTimer timer(const_cast<char*>("hero"));
    EXPECT_EQ(timer.usePerformanceCounter, GetParam() ? 1u : 0u);
    EXPECT_EQ(timer.pauseCount, 0);
    EXPECT_EQ(timer.pausedTime, 0.0);
    EXPECT_STREQ(timer.name, "hero");
    EXPECT_EQ(timer.GetTime(), 0.0);
    platform->AdvanceMs(250);
    EXPECT_NEAR(timer.GetTime(), 250.0, 1e-3);
    // Without a counter, frequency and msPerTick are left at zero.
    if (!GetParam()) {
        EXPECT_EQ(timer.frequency, 0);
        EXPECT_EQ(timer.msPerTick, 0.0f);
    }
}

TEST_P(TimerTest, PauseFreezesAndUnPauseContinuesFromThePausedReading) {
    CZelvansTimer timer("t");
    platform->AdvanceMs(40);
    timer.Pause();
    platform->AdvanceMs(100);
    EXPECT_NEAR(timer.GetTime(), 40.0, 1e-3);
    timer.UnPause();
    EXPECT_NEAR(timer.GetTime(), 40.0, 1e-3);
    platform->AdvanceMs(10);
    EXPECT_NEAR(timer.GetTime(), 50.0, 1e-3);
}

// A second Pause does not raise pauseCount above 1, so one UnPause resumes: 20 + 5 = 25.
TEST_P(TimerTest, PausesDoNotNest) {
    CZelvansTimer timer("t");
    platform->AdvanceMs(20);
    timer.Pause();
    timer.Pause();
    EXPECT_EQ(timer.pauseCount, 1);
    timer.UnPause();
    platform->AdvanceMs(5);
    EXPECT_NEAR(timer.GetTime(), 25.0, 1e-3);
}

// UnPause on a timer that was never paused goes back to the reading saved at construction, so 300
// ms drop to 0.
TEST_P(TimerTest, UnPauseOnARunningTimerReturnsToTheLastSavedReading) {
    CZelvansTimer timer("t");
    platform->AdvanceMs(300);
    timer.UnPause();
    EXPECT_NEAR(timer.GetTime(), 0.0, 1e-3);
}

// Reset on a paused timer keeps the frozen 30 and does not count the 30 ms that passed while
// paused. After UnPause, 5 more give 35.
TEST_P(TimerTest, ResetRestartsARunningTimerAndKeepsAPausedReading) {
    CZelvansTimer running("r");
    platform->AdvanceMs(70);
    running.Reset();
    EXPECT_NEAR(running.GetTime(), 0.0, 1e-3);

    CZelvansTimer paused("p");
    platform->AdvanceMs(30);
    paused.Pause();
    platform->AdvanceMs(30);
    paused.Reset();
    EXPECT_NEAR(paused.GetTime(), 30.0, 1e-3);
    paused.UnPause();
    platform->AdvanceMs(5);
    EXPECT_NEAR(paused.GetTime(), 35.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& clock) {
                             return clock.param ? "Counter" : "MillisecondClock";
                         });

// The elapsed time is computed in 32-bit unsigned arithmetic. Going from 0xFFFFFFF0 to 0x20 reads
// as 0x30, which is 48.
TEST(TimerClock, MillisecondClockReadsWholeMillisecondsAcrossAWrap) {
    ScopedFakePlatform platform;
    platform->hasCounter = false;
    platform->milliseconds = 0xFFFFFFF0u;
    CZelvansTimer timer("wrap");
    platform->milliseconds += 0x30;  // wraps to 0x20
    EXPECT_EQ(timer.GetTime(), 48.0);
    // A resume that puts the start before the clock's zero wraps the same way.
    timer.Pause();
    // UnPause at tick 10 with 48 saved puts the start 38 below zero, which wraps. Tick 12 then
    // reads 50.
    platform->milliseconds = 10;
    timer.UnPause();
    EXPECT_EQ(timer.GetTime(), 48.0);
    platform->milliseconds = 12;
    EXPECT_EQ(timer.GetTime(), 50.0);
    EXPECT_EQ(timer.GetTime(), std::floor(timer.GetTime()));
}

// The fake's default counter is used at 3,000,000 ticks per second, so one tick is 1/3000 ms and
// 4500 ticks are 1.5 ms.
TEST(TimerClock, CounterKeepsFractionsOfAMillisecond) {
    ScopedFakePlatform platform;
    platform->frequency = 3000000;
    CZelvansTimer timer("fine");
    EXPECT_FLOAT_EQ(timer.msPerTick, static_cast<float>(1.0 / 3000000.0 * 1000.0));
    platform->counter += 4500;  // 1.5 ms
    EXPECT_NEAR(timer.GetTime(), 1.5, 1e-6);
}

// The name buffer holds 63 characters plus the terminator. A null name gives an empty string.
TEST(TimerClock, NameOfSixtyThreeCharactersIsStoredWholeAndLongerIsCut) {
    ScopedFakePlatform platform;
    const std::string exact(63, 'a');
    CZelvansTimer a(exact.c_str());
    EXPECT_EQ(std::string(a.name), exact);
    const std::string longer(100, 'b');
    CZelvansTimer b(longer.c_str());
    EXPECT_EQ(std::string(b.name), std::string(63, 'b'));
    CZelvansTimer c(nullptr);
    EXPECT_STREQ(c.name, "");
}

}  // namespace
