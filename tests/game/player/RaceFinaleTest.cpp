#include <gtest/gtest.h>

#include "../ui/RunTestSupport.hpp"

namespace {

using RunTest::RunWorld;

// The bar drains 0.005 per physics step of 0.02 game s, divided by the time scale: 0.25 per second
// of real time at any speed. Frames of 0.02 real s; over 2 real s the drain is 0.5 give or take the
// one step that the clocks' rounding may add or drop.
TEST(Race, TheDrainKeepsItsRealTimeRateAtEveryTimeScale) {
    for (const float scale : {1.0f, 0.2f, 0.5f}) {
        RunWorld w("drain");
        w.Begin();
        w.game->RaceRoadStared();
        w.race->progressBarFill->SetFillAmount(1.0f);
        w.runtime->GetTime().SetTimeScale(scale);
        w.platform.RunFor(*w.runtime, 2.0, 0.02);
        const float step = w.race->tapResist / scale;
        EXPECT_NEAR(w.race->GetBonusValue(), 0.5f, step + 1e-4f) << "time scale " << scale;
    }
}

TEST(Race, TapsFillByTapPowerUpToOneAndTheBarNeverDrainsBelowZero) {
    RunWorld w("taps");
    w.Begin();
    EXPECT_FALSE(w.race->IsActiveWindow());
    w.game->RaceRoadStared();
    ASSERT_TRUE(w.race->IsActiveWindow());
    EXPECT_FLOAT_EQ(w.race->GetBonusValue(), 0.0f);
    w.Step(0.5);  // no tap: stays at 0
    EXPECT_FLOAT_EQ(w.race->GetBonusValue(), 0.0f);

    w.tapButton->OnClick.Invoke();
    EXPECT_FLOAT_EQ(w.race->GetBonusValue(), w.race->tapPower);
    w.Touch();  // the joystick area under the window counts as well
    EXPECT_FLOAT_EQ(w.race->GetBonusValue(), 2 * w.race->tapPower);
    for (int i = 0; i < 20; ++i)
        w.tapButton->OnClick.Invoke();
    EXPECT_FLOAT_EQ(w.race->GetBonusValue(), 1.0f);

    float bonus = -1.0f;
    w.game->RaceRoadEndEvent += [&](float b) { bonus = b; };
    w.game->RaceRoadEnd();
    EXPECT_FLOAT_EQ(bonus, 1.0f);
    EXPECT_FALSE(w.race->IsActiveWindow());
    w.game->RaceRoadStared();  // a later race starts empty
    EXPECT_FLOAT_EQ(w.race->GetBonusValue(), 0.0f);
}

TEST(Race, TapPowerAndResistComeFromTheRoadConfiguration) {
    RunWorld w("config");
    w.roadConfig = std::make_shared<Ostrel::Data::RoadConfig>();
    w.roadConfig->tapPower = 0.25f;
    w.roadConfig->tapResist = 0.01f;
    w.Begin();
    EXPECT_FLOAT_EQ(w.race->tapPower, 0.25f);
    EXPECT_FLOAT_EQ(w.race->tapResist, 0.01f);
    w.game->RaceRoadStared();
    w.tapButton->OnClick.Invoke();
    w.Step(0.02);
    EXPECT_NEAR(w.race->GetBonusValue(), 0.24f, 1e-5f);
}

TEST(Finale, TheHeadIsInvisibleFromEveryLoadAndFadesInFromTheRaceEnd) {
    RunWorld w("head");
    w.Begin();
    EXPECT_FLOAT_EQ(w.head->GetAlpha(), 0.0f);  // the scene start's load
    EXPECT_EQ(glm::vec3(w.head->mat->GetMaterialColor()), glm::vec3(0.9f, 0.7f, 0.6f));

    w.Race(0.3f);
    EXPECT_FLOAT_EQ(w.head->GetAlpha(), 0.0f);
    w.platform.RunFor(*w.runtime, 0.5, 0.02);  // 1.2 per game second
    EXPECT_NEAR(w.head->GetAlpha(), 0.6f, 0.03f);
    w.platform.RunFor(*w.runtime, 0.5, 0.02);
    EXPECT_FLOAT_EQ(w.head->GetAlpha(), 1.0f);

    w.loading->LoadLevel();
    EXPECT_FLOAT_EQ(w.head->GetAlpha(), 0.0f);
    w.Race(0.3f);  // a load in the middle of the fade makes the head invisible for good
    w.platform.RunFor(*w.runtime, 0.3, 0.02);
    EXPECT_GT(w.head->GetAlpha(), 0.2f);
    w.loading->LoadLevel();
    EXPECT_FLOAT_EQ(w.head->GetAlpha(), 0.0f);
    w.platform.RunFor(*w.runtime, 1.0, 0.02);
    EXPECT_FLOAT_EQ(w.head->GetAlpha(), 0.0f);
}

TEST(Finale, FireworksPlayWithTheirSoundAndStopAfterTheirDuration) {
    RunWorld w("fireworks");
    w.Begin();
    EXPECT_FALSE(w.spark->IsPlaying());

    w.fireworks->ShowFireworks(0.0f);
    EXPECT_TRUE(w.spark->IsPlaying());
    EXPECT_TRUE(w.ray->IsPlaying());
    EXPECT_EQ(w.Count("fireworks"), 1);
    w.platform.RunFor(*w.runtime, 30.0, 0.1);
    EXPECT_TRUE(w.spark->IsPlaying());

    w.fireworks->HideFireworks();
    w.fireworks->ShowFireworks(2.0f);
    w.platform.RunFor(*w.runtime, 1.9, 0.1);
    EXPECT_TRUE(w.ray->IsPlaying());
    w.platform.RunFor(*w.runtime, 0.2, 0.1);
    EXPECT_FALSE(w.spark->IsPlaying());
    EXPECT_FALSE(w.ray->IsPlaying());
    EXPECT_TRUE(w.ray->HasLiveParticles());  // the sparks in flight finish their lives
}

}  // namespace
