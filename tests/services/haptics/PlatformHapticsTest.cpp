/*
 * Plays haptics through a headless platform that records vibrations, and compares the recorded
 * pulses mostly with patterns and constants taken from PlatformHaptics itself, so these
 * comparisons still hold when the values are retuned. Where a test passes a pair of flags,
 * vibrator first and haptic support second, they describe the device and decide whether a pattern,
 * a plain vibration or nothing is played.
 */
#include <gtest/gtest.h>

#include "backends/headless/HeadlessPlatform.hpp"
#include "services/haptics/PlatformHaptics.hpp"

using Services::HapticKind;
using Services::PlatformHaptics;

namespace {

// Kept by hand: a kind added to the enum is tested only once it is listed here.
constexpr HapticKind AllKinds[] = {HapticKind::Selection,  HapticKind::Success,     HapticKind::Warning,
                                   HapticKind::Failure,    HapticKind::LightImpact, HapticKind::MediumImpact,
                                   HapticKind::HeavyImpact};

TEST(PlatformHaptics, EachKindIsOnePulseOfItsPattern) {
    Backends::HeadlessPlatform platform;
    PlatformHaptics haptics(platform);
    for (HapticKind kind : AllKinds) {
        // One platform serves the whole loop, so old records must go or the count of one would
        // fail from the second kind on.
        platform.ClearRecords();
        haptics.Play(kind);
        ASSERT_EQ(platform.Vibrations().size(), 1u) << static_cast<int>(kind);
        const auto pulse = PlatformHaptics::PatternOf(kind);
        EXPECT_GT(pulse.seconds, 0.0f);
        EXPECT_EQ(platform.Vibrations()[0].seconds, pulse.seconds);
        EXPECT_EQ(platform.Vibrations()[0].strength, pulse.strength);
    }
}

// The hair's light tick must stay lighter than the obstacle's heavy hit.
TEST(PlatformHaptics, ImpactsGrowFromLightToHeavy) {
    const auto light = PlatformHaptics::PatternOf(HapticKind::LightImpact);
    const auto medium = PlatformHaptics::PatternOf(HapticKind::MediumImpact);
    const auto heavy = PlatformHaptics::PatternOf(HapticKind::HeavyImpact);
    // Strength must rise strictly, while two impacts may last equally long.
    EXPECT_LT(light.strength, medium.strength);
    EXPECT_LT(medium.strength, heavy.strength);
    EXPECT_LE(light.seconds, medium.seconds);
    EXPECT_LE(medium.seconds, heavy.seconds);
}

TEST(PlatformHaptics, WhatTheDeviceLacksPlaysOnlyAsAFallback) {
    struct Case {
        bool vibrator, haptics, fallback;
        bool expectPulse;
        float expectSeconds;
    };
    const float plain = PlatformHaptics::PlainVibration.seconds;
    const float heavy = PlatformHaptics::PatternOf(HapticKind::HeavyImpact).seconds;
    // The fallback flag matters only with a vibrator that lacks haptic support, where
    // PlainVibration replaces the pattern. Without a vibrator nothing plays, even with the other
    // two flags set, and with full support the pattern plays whatever the fallback says.
    const Case cases[] = {
        {true, true, false, true, heavy}, {true, true, true, true, heavy}, {true, false, false, false, 0},
        {true, false, true, true, plain}, {false, true, true, false, 0},   {false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        Backends::HeadlessPlatform platform;
        PlatformHaptics haptics(platform, {c.vibrator, c.haptics});
        EXPECT_EQ(haptics.HasVibrator(), c.vibrator);
        EXPECT_EQ(haptics.SupportsHaptic(HapticKind::HeavyImpact), c.vibrator && c.haptics);
        haptics.Play(HapticKind::HeavyImpact, c.fallback);
        ASSERT_EQ(platform.Vibrations().size(), c.expectPulse ? 1u : 0u)
            << c.vibrator << c.haptics << c.fallback;
        if (c.expectPulse) {
            EXPECT_EQ(platform.Vibrations()[0].seconds, c.expectSeconds);
        }
    }
}

TEST(PlatformHaptics, PlainVibrationsAndTheirLimits) {
    Backends::HeadlessPlatform platform;
    PlatformHaptics haptics(platform, {true, false});
    haptics.VibrateDefault();
    haptics.Vibrate();
    haptics.Vibrate(0.2f, 3.0f);   // strength clamped
    haptics.Vibrate(0.0f, 1.0f);   // nothing to feel
    haptics.Vibrate(0.2f, -1.0f);  // nothing to feel
    // Five calls leave three records: a length of 0 and a strength of -1 produce no pulse, while a
    // strength of 3 is cut to 1 and still plays.
    ASSERT_EQ(platform.Vibrations().size(), 3u);
    EXPECT_EQ(platform.Vibrations()[0].seconds, PlatformHaptics::DefaultVibration.seconds);
    EXPECT_EQ(platform.Vibrations()[1].seconds, PlatformHaptics::PlainVibration.seconds);
    EXPECT_EQ(platform.Vibrations()[2].strength, 1.0f);

    Backends::HeadlessPlatform silent;
    PlatformHaptics none(silent, {false, false});
    none.VibrateDefault();
    none.Vibrate();
    none.Vibrate(0.2f, 1.0f);
    EXPECT_TRUE(silent.Vibrations().empty());
}

TEST(PlatformHaptics, PrepareIsOptional) {
    Backends::HeadlessPlatform platform;
    PlatformHaptics haptics(platform);
    haptics.Play(HapticKind::LightImpact);
    haptics.Prepare();
    EXPECT_TRUE(haptics.IsPrepared());
    haptics.Release();
    EXPECT_FALSE(haptics.IsPrepared());
    haptics.Play(HapticKind::LightImpact);
    // One pulse from before Prepare and one from after Release, so neither call is needed to play
    // and neither vibrates by itself.
    EXPECT_EQ(platform.Vibrations().size(), 2u);
}

}  // namespace
