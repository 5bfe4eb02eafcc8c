/*
 * Drives rewarded video requests through AdsWorld, a small headless scene with a simulated advert
 * network, and checks what the caller is told and what state the game is left in. A test makes a
 * request, steps frames until the network's behaviour has played out, then compares the recorded
 * callbacks with the expected list. The last test swaps in a network that stays silent, so that
 * the request can end by its timeout alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsWorld.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"

namespace {

using Ads::AdsStaticData;
using AdsTesting::AdsWorld;
using AdsTesting::kReliable;

// What the callbacks of the requests saw, in order.
struct Results {
    std::vector<std::string> seen;

    // The callbacks capture this object, so it must stay alive for as long as the request can
    // still report. "any" comes first in the expected lists, followed by the one specific outcome.
    void Request(Ads::AdmobRewardedAds& rewarded) {
        rewarded.ShowRewardedVideo([this] { seen.push_back("any"); }, [this] { seen.push_back("success"); },
                                   [this] { seen.push_back("failed"); },
                                   [this] { seen.push_back("skipped"); });
    }
};

std::string Text(const char* key) {
    return OstrelTools::OstrelLocalizationManager::Instance()->GetLocalText(key);
}

TEST(AdmobRewardedAds, EveryRequestEndsOnceAndLeavesTheGameRunningWhateverTheNetworkDoes) {
    struct Case {
        const char* what;
        // Appended to kReliable, so a key such as fill then appears twice ("fill=1,...,fill=0");
        // the expected results rely on the later value winning.
        std::string network;
        bool removeAdvertsWhenOpen;
        std::vector<std::string> result;  // of one request
        const char* notice;               // the toast's text key; nullptr: none shown
    };
    const Case cases[] = {
        {"watched", "", false, {"any", "success"}, nullptr},
        {"no fill", ",fill=0", false, {"any", "failed"}, "rewarded_error"},
        {"load fails", ",load-fail=1", false, {"any", "failed"}, "rewarded_error"},
        {"show fails after it began", ",show-fail=1", false, {"any", "failed"}, "rewarded_error"},
        {"closed early", ",skip=1", false, {"any", "skipped"}, "rewarded_skipped"},
        {"close reported twice", ",duplicate-close=1", false, {"any", "success"}, nullptr},
        {"closed after adverts were removed", "", true, {"any", "success"}, nullptr},
    };
    for (const Case& c : cases) {
        AdsWorld w(kReliable + c.network);
        // A value other than the default 1, so that resetting the scale instead of restoring it
        // would show.
        w.rt->GetTime().SetTimeScale(0.5f);
        Results results;
        results.Request(*w.rewarded);
        // A second tap while the request is open is dropped for good.
        Results dropped;
        // A request that already ended inside the call above leaves the way free, and a second one
        // would then count as new instead of being dropped.
        if (w.rewarded->IsVideoRequested())
            dropped.Request(*w.rewarded);
        for (int frame = 0; frame < 80; ++frame) {  // 10 s
            w.Frame();
            // Waits for the video to be up, so the removal happens under an open advert; the last
            // condition keeps it to one call.
            if (c.removeAdvertsWhenOpen && w.controller->IsShowing() && !AdsStaticData::AdsDisabled())
                AdsStaticData::DisableAds();
        }
        // The whole list is compared, so a close reported twice would fail here as "any",
        // "success", "success".
        EXPECT_EQ(results.seen, c.result) << c.what;
        EXPECT_TRUE(dropped.seen.empty()) << c.what;
        EXPECT_FALSE(w.rewarded->IsVideoRequested()) << c.what;
        EXPECT_FALSE(w.controller->IsShowing()) << c.what;
        EXPECT_FLOAT_EQ(w.TimeScale(), 0.5f) << c.what;
        EXPECT_EQ(w.platform.MasterVolume(), 1.0f) << c.what;
        EXPECT_EQ(w.toastText->GetText(), c.notice ? Text(c.notice) : std::string()) << c.what;

        // The next request is taken and ends too.
        results.seen.clear();
        results.Request(*w.rewarded);
        w.Run(10.0);
        // Has to stop the test when it fails, because front() on an empty list is undefined. The
        // outcome itself is left open: what matters is that the second request ends.
        ASSERT_GE(results.seen.size(), 2u) << c.what;
        EXPECT_EQ(results.seen.front(), "any") << c.what;
    }
}

TEST(AdmobRewardedAds, AWatchedVideoPaysBeforeTheIntervalRestartsAndASkippedOneLeavesIt) {
    for (const bool skip : {false, true}) {
        AdsWorld w(kReliable + (skip ? ",skip=1" : ""));
        const double before = w.controller->LastShowingTime();
        // Sampled inside the success callback, since after the run it would be too late to tell
        // whether the reward came before the block.
        bool blockedAtSuccess = false;
        bool paid = false;
        w.rewarded->ShowRewardedVideo(
            nullptr,
            [&] {
                paid = true;
                blockedAtSuccess = w.controller->IsWaitingForTwoClicks();
            },
            nullptr, nullptr);
        w.Run(5.0);
        EXPECT_EQ(paid, !skip);
        EXPECT_FALSE(blockedAtSuccess);
        EXPECT_EQ(w.controller->IsWaitingForTwoClicks(), !skip);
        // Nothing has been shown before, so the earlier time is minus infinity. A watched video
        // moves it to a finite time, which is greater; a skipped one leaves minus infinity, which
        // is not greater than itself.
        EXPECT_EQ(w.controller->LastShowingTime() > before, !skip);
    }
}

TEST(AdmobRewardedAds, AResultIsNotLostWhenTheObjectGoesInactiveBeforeIt) {
    AdsWorld w(kReliable);
    Results results;
    results.Request(*w.rewarded);
    // Steps up to the opening, so that the object goes inactive between the opening and the close.
    while (!w.controller->IsShowing())
        w.Frame();
    // The rewarded part's object is switched off while the video is up; the close still pays.
    w.rewarded->GetGameObject().SetActive(false);
    w.Run(5.0);
    EXPECT_EQ(results.seen, (std::vector<std::string>{"any", "success"}));
    EXPECT_FALSE(w.controller->IsShowing());
    EXPECT_EQ(w.TimeScale(), 1.0f);
}

TEST(AdmobRewardedAds, ASecondInitChangesNothing) {
    AdsWorld w(kReliable);
    ASSERT_TRUE(w.rewarded->IsInitialized());
    bool other = false;
    // Passes a different unit, request builder and callback; the video below must still play to
    // its reward, and the new callback must stay uncalled.
    w.rewarded->Init(
        "another/unit", [] { return Services::AdRequest{}; }, [&other] { other = true; });
    Results results;
    results.Request(*w.rewarded);
    w.Run(5.0);
    EXPECT_EQ(results.seen, (std::vector<std::string>{"any", "success"}));
    EXPECT_FALSE(other);
}

}  // namespace

namespace {

// A network whose rewarded video begins to show and then never opens, never fails and never closes.
struct NeverOpens final : Services::IRewardedAd {
    bool loaded = false;
    int shows = 0;
    void LoadAd(const Services::AdRequest&) override { loaded = true; }
    bool IsLoaded() const override { return loaded; }
    // Returning true claims that the show has begun, but no event follows, so the caller has
    // nothing but its own timeout to end the request. Clearing the flag makes each load good for
    // one show.
    bool Show() override {
        loaded = false;
        ++shows;
        return true;
    }
    void Destroy() override {}
};
struct NoInterstitial final : Services::IInterstitialAd {
    void LoadAd(const Services::AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    bool Show() override { return false; }
    void Destroy() override {}
};
struct NoBanner final : Services::IBannerView {
    void LoadAd(const Services::AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
    float GetHeightInPixels() const override { return 0.0f; }
};
// Creates adverts that report nothing back, and keeps the newest video so the test can count its
// shows.
struct SilentNetwork final : Services::IAdsService {
    Services::RequestConfiguration configuration;
    std::shared_ptr<NeverOpens> lastVideo;
    // Drops the callback, so completion is never reported; the test still expects a video to have
    // been created.
    void Initialize(std::function<void(const Services::InitializationStatus&)>) override {}
    void InitializeMediation() override {}
    void SetRequestConfiguration(const Services::RequestConfiguration& c) override { configuration = c; }
    const Services::RequestConfiguration& GetRequestConfiguration() const override { return configuration; }
    std::shared_ptr<Services::IBannerView> CreateBanner(const std::string&, Services::AdSize,
                                                        Services::AdPosition) override {
        return std::make_shared<NoBanner>();
    }
    std::shared_ptr<Services::IInterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_shared<NoInterstitial>();
    }
    std::shared_ptr<Services::IRewardedAd> CreateRewardedAd(const std::string&) override {
        lastVideo = std::make_shared<NeverOpens>();
        return lastVideo;
    }
};

TEST(AdmobRewardedAds, AShowThatNeverOpensEndsAsFailedAfterItsTimeout) {
    SilentNetwork* network = nullptr;
    // This hook runs while the scene is being built, before the controller is added, so the
    // controller finds the silent network from the start. Ownership moves to the runtime's
    // modules, and the raw pointer is for looking only while the world lives.
    AdsWorld w(kReliable, 20.0f, true, [&network](Engine::Runtime& r, Engine::GameObject&) {
        auto silent = std::make_unique<SilentNetwork>();
        network = silent.get();
        r.Modules().Install<Services::IAdsService>(std::move(silent));
    });
    ASSERT_TRUE(network && network->lastVideo);
    Results results;
    results.Request(*w.rewarded);
    EXPECT_EQ(network->lastVideo->shows, 1);
    // Stops 1 s short of the timeout, where nothing may be reported yet; the next 1.5 s end half a
    // second past it.
    w.Run(w.rewarded->showOpenTimeout - 1.0);
    EXPECT_TRUE(results.seen.empty());
    EXPECT_TRUE(w.rewarded->IsVideoRequested());
    w.Run(1.5);
    EXPECT_EQ(results.seen, (std::vector<std::string>{"any", "failed"}));
    EXPECT_FALSE(w.rewarded->IsVideoRequested());
    EXPECT_EQ(w.toastText->GetText(), Text("rewarded_error"));
    // The request is over: the next one is taken and shows a new video.
    results.Request(*w.rewarded);
    // Counts on the newest video: showing the old one again would give 2, and a new one left
    // unshown 0.
    EXPECT_EQ(network->lastVideo->shows, 1);
    EXPECT_TRUE(w.rewarded->IsVideoRequested());
}

}  // namespace
