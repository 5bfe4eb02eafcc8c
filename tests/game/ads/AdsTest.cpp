#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/IDisableAdsListener.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/GameKeys.hpp"
#include "services/PlatformServices.hpp"

namespace {

using Ads::AdsStaticData;
using Ads::InterstitialLauncher;
using Ostrel::Data::GameKeys;
using Ostrel::Managers::LoadingManager;

struct Listener final : Ads::IDisableAdsListener {
    std::vector<int>* told;
    int id;
    Listener(std::vector<int>& log, int n) : told(&log), id(n) {}
    void OnAdsDisabled() override { told->push_back(id); }
};

TEST(AdsStaticData, ListenersAreHeldOnceAndToldInOrder) {
    AdsStaticData::BeginNewRun();
    std::vector<int> told;
    Listener a(told, 1), b(told, 2), never(told, 3);
    AdsStaticData::AddIDisableAdsListener(&a);
    AdsStaticData::AddIDisableAdsListener(&b);
    AdsStaticData::AddIDisableAdsListener(&a);
    AdsStaticData::RemoveIDisableAdsListener(&never);
    EXPECT_FALSE(AdsStaticData::AdsDisabled());
    AdsStaticData::DisableAds();
    EXPECT_TRUE(AdsStaticData::AdsDisabled());
    EXPECT_EQ(told, (std::vector<int>{1, 2}));

    AdsStaticData::RemoveIDisableAdsListener(&a);
    AdsStaticData::DisableAds();
    EXPECT_EQ(told, (std::vector<int>{1, 2, 2}));

    // A new run starts with adverts on and nobody listening.
    AdsStaticData::BeginNewRun();
    EXPECT_FALSE(AdsStaticData::AdsDisabled());
    AdsStaticData::DisableAds();
    EXPECT_EQ(told.size(), 3u);
    AdsStaticData::BeginNewRun();
}

TEST(AdsStaticData, FirstLoadReadsTheStoredPreference) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime rt(platform);
    struct Case {
        std::optional<int> stored;
        bool firstLoad;
    };
    for (const Case& c :
         {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        rt.GetPreferences().DeleteAll();
        if (c.stored)
            rt.GetPreferences().SetInt(GameKeys::FIRST_LOAD, *c.stored);
        EXPECT_EQ(AdsStaticData::FirstLoad(), c.firstLoad)
            << (c.stored ? std::to_string(*c.stored) : "absent");
    }
    AdsStaticData::SetFirstLoad(false);
    EXPECT_EQ(rt.GetPreferences().GetInt(GameKeys::FIRST_LOAD, -5), 0);
    AdsStaticData::SetFirstLoad(true);
    EXPECT_EQ(rt.GetPreferences().GetInt(GameKeys::FIRST_LOAD, -5), 1);
}

// Runs of the game on one installation (one preferences folder), each with a loading manager and the
// launcher; every load is played to its end.
struct Installation {
    std::filesystem::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    LoadingManager* loading = nullptr;

    explicit Installation(const std::string& name) {
        folder = std::filesystem::temp_directory_path() /
                 ("trimline-ads-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    ~Installation() {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
    // A new process: the run's flags start cleared.
    void StartRun() {
        runtime.reset();
        LoadingManager::BeginNewRun();
        InterstitialLauncher::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 1});
        Services::InstallPlatformServices(*runtime);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        runtime->AddSceneToBuild("Game", [this](Engine::Runtime& rt, Engine::Scene&) {
            auto& services = rt.CreateObject("Services");
            loading = &services.AddComponent<LoadingManager>();
            services.AddComponent<InterstitialLauncher>().loadingManager = loading;
        });
        runtime->LoadScene(0);
        platform.Step(*runtime, 0.0);
    }
    void PlayLoad() {
        loading->LoadLevel();
        platform.RunFor(*runtime, 3.1, 0.02);  // the longest loading time is 3 s
    }
    int FirstLoadPreference() const { return runtime->GetPreferences().GetInt(GameKeys::FIRST_LOAD, -1); }
};

TEST(InterstitialLauncher, TheFirstFinishedLoadClearsFirstLoadForGood) {
    Installation device("first-load");
    device.StartRun();
    EXPECT_TRUE(AdsStaticData::FirstLoad());
    device.loading->LoadLevel();
    EXPECT_EQ(device.FirstLoadPreference(), -1);  // not at the start of the load
    device.platform.RunFor(*device.runtime, 3.1, 0.02);
    EXPECT_EQ(device.FirstLoadPreference(), 0);
    EXPECT_TRUE(InterstitialLauncher::IsStartAdsShown());
    device.StartRun();
    EXPECT_FALSE(AdsStaticData::FirstLoad());
    EXPECT_FALSE(InterstitialLauncher::IsStartAdsShown());
}

TEST(InterstitialLauncher, AnAskedInterstitialIsSpentOnlyByALoadAfterTheStartOne) {
    struct Load {
        bool ask;            // a window asked for an interstitial before this load
        bool requiredAfter;  // the request still stands once the load has finished
    };
    struct Case {
        const char* what;
        bool freshInstall;
        bool shownFlagSet;  // SetShownFlag before the run's first load
        std::vector<Load> loads;
    };
    const Case cases[] = {
        // The first load after installation offers nothing, so a request waits for the next load.
        {"fresh install", true, false, {{true, true}, {false, false}, {false, false}}},
        // A later run's first load offers the start interstitial; the next ones spend requests.
        {"later run", false, false, {{true, true}, {false, false}, {true, false}, {false, false}}},
        // With the start interstitial counted as shown, the first load already spends a request.
        {"start counted as shown", false, true, {{true, false}, {true, false}}},
    };
    for (const Case& c : cases) {
        Installation device("requests");
        if (!c.freshInstall) {
            device.StartRun();
            device.PlayLoad();
        }
        device.StartRun();
        if (c.shownFlagSet)
            InterstitialLauncher::SetShownFlag();
        for (std::size_t i = 0; i < c.loads.size(); ++i) {
            if (c.loads[i].ask)
                InterstitialLauncher::RequireInterstitialOnStart();
            device.PlayLoad();
            EXPECT_EQ(InterstitialLauncher::IsInterstitialRequired(), c.loads[i].requiredAfter)
                << c.what << ", load " << i;
            EXPECT_EQ(device.FirstLoadPreference(), 0) << c.what;
        }
    }
    InterstitialLauncher::RequireInterstitialOnStart();
    InterstitialLauncher::CancelInterstitialRequirement();
    EXPECT_FALSE(InterstitialLauncher::IsInterstitialRequired());
}

}  // namespace
