#include <gtest/gtest.h>

#include <string>

#include "AdsWorld.hpp"
#include "engine/core/Log.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"

namespace {

using Ads::AdmobController;
using Ads::AdsStaticData;
using Ads::InterstitialType;
using AdsTesting::AdsWorld;
using AdsTesting::kReliable;

bool Opened(const AdsWorld& w) {
    return w.controller->IsShowing();
}

// Shows an interstitial of `type` and plays it through: countdown, close button, closed.
void PlayInterstitial(AdsWorld& w, InterstitialType type) {
    w.controller->Show(type);
    w.Frame();
    ASSERT_TRUE(Opened(w));
    w.Run(3.0);  // 2 s countdown, closed 0.5 s after the button
    ASSERT_FALSE(Opened(w));
}

TEST(AdmobController, TheIntervalIsStrictAndTheBlockNeedsTwoSeparatePresses) {
    AdsWorld w(kReliable + ",auto-close=0", 2.0f);
    // The first show of a run passes the interval: the last show is at minus infinity.
    EXPECT_FALSE(w.controller->IsAdBlocked());
    PlayInterstitial(w, InterstitialType::Interstitial);
    const double closedAt = w.controller->LastShowingTime();
    EXPECT_TRUE(w.controller->IsWaitingForTwoClicks());

    // Long past the interval, one press is not enough.
    w.Run(5.0);
    w.Press();
    w.controller->Show(InterstitialType::Interstitial);
    w.Frame();
    EXPECT_FALSE(Opened(w));
    EXPECT_TRUE(w.controller->IsAdBlocked());
    w.Press();
    EXPECT_FALSE(w.controller->IsWaitingForTwoClicks());
    PlayInterstitial(w, InterstitialType::Interstitial);

    // Time with the advert up does not count, and the clock equal to the last show + interval is
    // still too early: only strictly past it.
    const double secondClose = w.controller->LastShowingTime();
    EXPECT_GT(secondClose, closedAt);
    w.Press();
    w.Press();
    while (w.Clock() < secondClose + 2.0)
        w.Frame();
    ASSERT_DOUBLE_EQ(w.Clock(), secondClose + 2.0);
    EXPECT_FALSE(w.controller->CheckAdsTime());
    w.controller->Show(InterstitialType::Interstitial);
    w.Frame();
    EXPECT_FALSE(Opened(w));
    EXPECT_TRUE(w.controller->CheckAdsTime());
    w.controller->Show(InterstitialType::Interstitial);
    w.Frame();
    EXPECT_TRUE(Opened(w));
}

TEST(AdmobController, ClosingGivesBackTheTimeScaleAndVolumeOfBeforeEvenWithAdvertsRemoved) {
    struct Case {
        const char* what;
        bool removeWhileUp;
    };
    for (const Case c : {Case{"adverts on", false}, Case{"adverts removed under the advert", true}}) {
        AdsWorld w(kReliable);
        w.rt->GetTime().SetTimeScale(0.4f);  // slow motion
        w.controller->Show(InterstitialType::Interstitial);
        w.Frame();
        ASSERT_TRUE(Opened(w)) << c.what;
        EXPECT_EQ(w.TimeScale(), 0.0f) << c.what;
        EXPECT_EQ(w.platform.MasterVolume(), 0.0f) << c.what;
        if (c.removeWhileUp)
            AdsStaticData::DisableAds();
        w.Run(3.0);
        EXPECT_FALSE(Opened(w)) << c.what;
        EXPECT_FLOAT_EQ(w.TimeScale(), 0.4f) << c.what;
        EXPECT_EQ(w.platform.MasterVolume(), 1.0f) << c.what;
        EXPECT_EQ(w.controller->IsEnabled(), !c.removeWhileUp) << c.what;
    }
}

TEST(AdmobController, ARefusedShowLeavesTheCurrentInterstitialSoTheOrdinaryOneLoadsAgain) {
    AdsWorld w(kReliable, 0.0f);
    w.controller->Show(InterstitialType::Interstitial);
    w.Frame();
    ASSERT_TRUE(Opened(w));
    // Asked for while one is up: refused, and it must not take the place of the one on the screen.
    w.controller->Show(InterstitialType::InterstitialStart);
    EXPECT_EQ(w.controller->CurrentInterstitialType(), InterstitialType::Interstitial);
    w.Run(3.0);
    ASSERT_FALSE(Opened(w));
    w.Press();
    w.Press();
    w.Run(1.0);  // the fresh ordinary interstitial loads
    ASSERT_TRUE(w.controller->GetInterstitial(InterstitialType::Interstitial)->IsLoaded());
    PlayInterstitial(w, InterstitialType::Interstitial);
}

TEST(AdmobController, AFailedStartInterstitialIsTriedAgainWithGrowingWaits) {
    AdsWorld w(kReliable + ",fill=0");
    EXPECT_FALSE(w.controller->GetInterstitial(InterstitialType::InterstitialStart)->IsLoaded());
    // Failures in a row wait 2, 4, 8 ... seconds, never more than a minute.
    EXPECT_EQ(Ads::RetryDelayAfter(1), 2.0f);
    EXPECT_EQ(Ads::RetryDelayAfter(2), 4.0f);
    EXPECT_EQ(Ads::RetryDelayAfter(3), 8.0f);
    EXPECT_EQ(Ads::RetryDelayAfter(40), 60.0f);
    Services::LocalAdSettings filling = w.Network().Settings();
    filling.fill = 1.0f;
    w.Network().SetSettings(filling);
    w.Run(8.0);
    ASSERT_TRUE(w.controller->GetInterstitial(InterstitialType::InterstitialStart)->IsLoaded());
    PlayInterstitial(w, InterstitialType::InterstitialStart);
}

// Once the run's first level load has finished, the start interstitial can never be shown again: its
// failed load is not tried again (the ordinary one still is), and a start advert that could not be
// shown is not loaded anew.
TEST(AdmobController, TheStartInterstitialIsNotLoadedAgainOnceItsChanceHasPassed) {
    {
        AdsWorld w(kReliable + ",fill=0");
        Ads::InterstitialLauncher::SetShownFlag();
        Engine::LogCapture log;
        w.Run(20.0);
        std::size_t start = 0;
        std::size_t ordinary = 0;
        for (const Engine::LogEntry& e : log.Entries()) {
            start += e.message.find("Interstitial Start LoadAd FAILED") != std::string::npos;
            ordinary += e.message.find("Interstitial LoadAd FAILED") != std::string::npos;
        }
        EXPECT_LE(start, 1u) << "the first request may have gone out before; no retry follows it";
        EXPECT_GT(ordinary, 2u);
        EXPECT_EQ(w.controller->GetInterstitial(InterstitialType::InterstitialStart), nullptr);
    }
    {
        AdsWorld w(kReliable + ",show-fail=1");
        w.Run(1.0);
        ASSERT_TRUE(w.controller->GetInterstitial(InterstitialType::InterstitialStart)->IsLoaded());
        Ads::InterstitialLauncher::SetShownFlag();
        w.controller->Show(InterstitialType::InterstitialStart);
        w.Run(1.0);
        EXPECT_EQ(w.controller->GetInterstitial(InterstitialType::InterstitialStart), nullptr);
    }
}

TEST(AdmobController, AnOpeningAdvertReleasesTheTouchInProgress) {
    AdsWorld w(kReliable);
    w.platform.PointerDown({270.0f, 480.0f});
    w.Frame();
    ASSERT_TRUE(w.pad->IsPressed());
    w.controller->Show(InterstitialType::Interstitial);
    w.Frame();
    ASSERT_TRUE(Opened(w));
    EXPECT_FALSE(w.pad->IsPressed());
}

TEST(AdmobController, TheStoredBannerHeightIsTheLargestSinceTheLastZero) {
    AdsWorld w(kReliable);
    std::vector<float> told;
    w.controller->OnSetAdBannerHeight += [&told](float h) { told.push_back(h); };
    std::vector<float> stored;
    for (float h : {0.0f, 40.0f, 30.0f}) {
        w.controller->SetAdBannerHeight(h);
        stored.push_back(w.controller->AdBannerHeight());
    }
    EXPECT_EQ(stored, (std::vector<float>{0.0f, 40.0f, 40.0f}));
    EXPECT_EQ(told, (std::vector<float>{0.0f, 40.0f, 30.0f}));
    // 50 dp at the headless 160 dots per inch.
    EXPECT_EQ(w.controller->GetDefaultBannerSize(), 50.0f);
    w.platform.SetScreen({540, 960}, 241.0f);
    EXPECT_EQ(w.controller->GetDefaultBannerSize(), 75.0f);
}

}  // namespace
