/*
 * Plays the game headless with an autoplay bot while adverts are on, against two simulated advert
 * networks. In each test the bot runs before a platform step of 1/60 s, and its presses, releases
 * and back key go through one adapter to the headless platform. The first test checks time scale,
 * volume and advert state as a level ends; the second counts adverts as they appear. Static advert
 * and loading state lives outside the runtime, so both tests reset it before building one and
 * again after it is gone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/LoadingManager.hpp"
#include "services/PlatformServices.hpp"

namespace {

// Forwards the bot's input to the platform it refers to but does not own, so the platform must
// outlive it. Back is overridden as well because the second test relies on the back key to close
// adverts.
class Pointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit Pointer(Backends::HeadlessPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.PointerDown(at); }
    void PointerUp(glm::vec2 at) override { _platform.PointerUp(at); }
    void Back() override { _platform.PressBack(); }

private:
    Backends::HeadlessPlatform& _platform;
};

// The shipped game on a network that fails in every way it can, with adverts on: the bot plays
// through the interstitials (they close themselves headless) and every level ends with the game
// running and its sound on.
TEST(AdsAutoplay, TheBotPlaysThroughAFaultyNetworkAndNoLevelEndsFrozenOrMuted) {
    // The process id keeps test processes running at the same time out of each other's saved data.
    const auto folder =
        std::filesystem::temp_directory_path() / ("trimline-ads-bot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Ads::AdsStaticData::BeginNewRun();
    Ads::InterstitialLauncher::BeginNewRun();
    Ostrel::Managers::LoadingManager::BeginNewRun();
    {
        // The inner scope destroys the bot, runtime and platform before the static state is reset
        // and the folder removed.
        Backends::HeadlessPlatform platform;
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 3});
        Services::InstallPlatformServices(
            runtime, {false, "fill=0.6,load-fail=0.2,show-fail=0.3,skip=0.3,duplicate-close=0.5,seed=5"});
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        ASSERT_TRUE(Ostrel::AddBuildScenes(runtime));
        runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
        Pointer pointer(platform);
        Ostrel::Autoplay::BotSettings settings;
        settings.seed = 3;
        settings.skill = 0.9f;
        settings.levels = 50;
        Ostrel::Autoplay::AutoplayBot bot(runtime, pointer, settings);
        int ended = 0;
        bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport& r) {
            ++ended;
            EXPECT_GT(runtime.GetTime().TimeScale(), 0.0f) << "level " << r.level;
            EXPECT_EQ(platform.MasterVolume(), 1.0f) << "level " << r.level;
            EXPECT_FALSE(Ads::AdmobController::Instance()->IsShowing()) << "level " << r.level;
        };
        // The cap is 432000 frames, two hours of game time, so a stuck bot ends the loop and then
        // fails the level count below.
        for (int frame = 0; frame < 60 * 60 * 120 && !bot.Finished(); ++frame) {
            bot.BeforeFrame();
            platform.Step(runtime, 1.0 / 60.0);
        }
        EXPECT_EQ(ended, 50);
        ASSERT_TRUE(Ads::AdmobController::Instance());
        // An infinite time stands for no advert shown yet, so a finite one proves the level checks
        // did not pass merely for want of adverts.
        EXPECT_FALSE(std::isinf(Ads::AdmobController::Instance()->LastShowingTime()))
            << "an interstitial was shown on the way";
    }
    Ads::AdsStaticData::BeginNewRun();
    Ads::InterstitialLauncher::BeginNewRun();
    Ostrel::Managers::LoadingManager::BeginNewRun();
    std::filesystem::remove_all(folder);
}

// A network that leaves its adverts to the player, as the window's does: the bot closes each one once
// its close is there (with the back key) and plays on, never stuck under one.
TEST(AdsAutoplay, TheBotClosesAdvertsThatWaitForThePlayer) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("trimline-ads-bot-close-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Ads::AdsStaticData::BeginNewRun();
    Ads::InterstitialLauncher::BeginNewRun();
    Ostrel::Managers::LoadingManager::BeginNewRun();
    {
        Backends::HeadlessPlatform platform;
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 3});
        Services::InstallPlatformServices(
            runtime, {false, "fill=1,load-fail=0,show-fail=0,skip=0,latency=0.2,countdown=2,auto-close=-1"});
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        ASSERT_TRUE(Ostrel::AddBuildScenes(runtime));
        runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
        Pointer pointer(platform);
        Ostrel::Autoplay::BotSettings settings;
        settings.seed = 3;
        settings.skill = 1.0f;
        settings.levels = 4;
        Ostrel::Autoplay::AutoplayBot bot(runtime, pointer, settings);
        int shown = 0;
        bool wasUp = false;
        // 36000 frames at 1/60 s make the ten minutes named in the failure message.
        for (int frame = 0; frame < 60 * 60 * 10 && !bot.Finished(); ++frame) {
            bot.BeforeFrame();
            platform.Step(runtime, 1.0 / 60.0);
            // The instance is tested first because this runs from the very first frame, when a
            // controller may not exist yet.
            const bool up = Ads::AdmobController::Instance() && Ads::AdmobController::Instance()->IsShowing();
            // Counts only the change from hidden to showing: up values of 0, 1, 1, 0, 1 over five
            // frames add 2, not 3.
            shown += up && !wasUp;
            wasUp = up;
        }
        EXPECT_TRUE(bot.Finished()) << bot.LevelsReported() << " levels in ten minutes";
        EXPECT_GE(shown, 2) << "the levels' interstitials came up";
    }
    Ads::AdsStaticData::BeginNewRun();
    Ads::InterstitialLauncher::BeginNewRun();
    Ostrel::Managers::LoadingManager::BeginNewRun();
    std::filesystem::remove_all(folder);
}

}  // namespace
