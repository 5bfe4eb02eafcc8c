#include <gtest/gtest.h>

#include "backends/web/PageClock.hpp"

using Backends::PageClock;

namespace {

TEST(PageClock, CountsFromItsStartInSeconds) {
    PageClock clock(1000.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(1000.0), 0.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(3500.0), 2.5);
    EXPECT_DOUBLE_EQ(clock.Seconds(900.0), 0.0) << "a reading from before the start";
}

// A hidden tab or a blurred window: the game stands still and goes on with no leap.
TEST(PageClock, StandsStillWhilePausedAndGoesOnWithoutALeap) {
    PageClock clock(0.0);
    clock.SetPaused(true, 2000.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(2000.0), 2.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(60000.0), 2.0);
    clock.BeginFrame();
    EXPECT_DOUBLE_EQ(clock.Seconds(61000.0), 2.0);
    clock.SetPaused(true, 70000.0);  // paused twice (hidden, then blurred): still the first pause
    clock.SetPaused(false, 90000.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(90000.0), 2.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(90500.0), 2.5);
    clock.SetPaused(false, 91000.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(91000.0), 3.0);
}

TEST(PageClock, AFixedStepMovesOnceAFrameWhateverTheTimeBetween) {
    PageClock clock(0.0);
    clock.SetFixedStep(0.25, 0.0);
    EXPECT_DOUBLE_EQ(clock.Seconds(5000.0), 0.0);
    clock.BeginFrame();
    clock.BeginFrame();
    EXPECT_DOUBLE_EQ(clock.Seconds(5000.0), 0.5);
    clock.SetPaused(true, 6000.0);
    clock.BeginFrame();  // a frame of a blurred window
    EXPECT_DOUBLE_EQ(clock.Seconds(7000.0), 0.5);
    clock.SetPaused(false, 8000.0);
    clock.BeginFrame();
    EXPECT_DOUBLE_EQ(clock.Seconds(9000.0), 0.75);
}

// The bot plays on the fixed step and hands the game over on the real clock: no leap either way.
TEST(PageClock, SwitchingBetweenFixedAndRealKeepsTheReading) {
    PageClock clock(0.0);
    clock.SetFixedStep(1.0 / 60.0, 0.0);
    for (int i = 0; i < 60; ++i)
        clock.BeginFrame();
    clock.SetFixedStep(std::nullopt, 10000.0);
    EXPECT_NEAR(clock.Seconds(10000.0), 1.0, 1e-9);
    EXPECT_NEAR(clock.Seconds(10500.0), 1.5, 1e-9);
    clock.SetFixedStep(0.5, 11000.0);
    EXPECT_NEAR(clock.Seconds(20000.0), 2.0, 1e-9);
    clock.SetFixedStep(0.0, 20000.0);  // no step at all: the real clock
    EXPECT_FALSE(clock.FixedStep().has_value());
    EXPECT_NEAR(clock.Seconds(21000.0), 3.0, 1e-9);
}

}  // namespace
