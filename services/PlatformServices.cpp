#include "services/PlatformServices.hpp"

#include <memory>
#include <new>

#include "engine/core/Asset.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/compat/Threads.hpp"
#include "services/MainThreadQueue.hpp"
#include "services/ads/LocalAdNetwork.hpp"
#include "services/analytics/LocalAnalytics.hpp"
#include "services/haptics/PlatformHaptics.hpp"

namespace Services {

namespace {
// Headless nobody presses an advert's close button: it closes itself this long after it came up.
constexpr float kHeadlessAutoClose = 1.0f;
}  // namespace

void InstallPlatformServices(Engine::Runtime& runtime, const AdsServiceOptions& ads) {
    InstallPlatformServices(runtime, ads, {});
}

void InstallPlatformServices(Engine::Runtime& runtime, const AdsServiceOptions& ads,
                             const ServiceReplayOptions& replay) {
    runtime.Modules().Install<IHaptics>(std::make_unique<PlatformHaptics>(runtime.GetPlatform()));
    LocalAnalytics::Options analytics{
        .folder = runtime.IsPrivateFolderReadOnly() ? std::filesystem::path() : runtime.GetPrivateDataFolder()};
    analytics.forcedStatus = replay.analyticsStatus;
    analytics.onChecked = replay.onAnalyticsChecked;
    runtime.Modules().Install<IAnalytics>(std::make_unique<LocalAnalytics>(std::move(analytics)));
    InstallAdsService(runtime, ads, replay.scriptedAdverts);
}

void InstallAdsService(Engine::Runtime& runtime, const AdsServiceOptions& ads, bool scripted) {
    if (!runtime.GetResources().Find("config/Ads", ".json")) {
        Engine::Log::Info("ADS: no config/Ads.json in the data; the game runs without adverts");
        return;
    }
    AdsConfig config;
    try {
        config = *Engine::LoadAsset<AdsConfig>(runtime, "config/Ads");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        Engine::Log::Error("ADS: {}; the game runs without adverts", e.what());
        return;
    }
    if (!ads.threaded && config.network.autoClose < 0.0f)
        config.network.autoClose = kHeadlessAutoClose;
    if (const std::string error = ApplyAdsOverrides(ads.overrides, config.network); !error.empty()) {
        Engine::Log::Error("ADS: --ads \"{}\": {}; the game runs without adverts", ads.overrides, error);
        return;
    }

    Engine::Platform& platform = runtime.GetPlatform();
    LocalAdNetwork::Options options;
#if TRIMLINE_HAS_THREADS
    const bool worker = ads.threaded;
#else
    // No threads in this build (the web): the window's network is stepped on the frame clock by the
    // hook below, as a headless one is; its adverts still wait for the player's close.
    const bool worker = false;
#endif
    options.delivery = worker ? LocalAdNetwork::Delivery::Threaded : LocalAdNetwork::Delivery::Stepped;
    if (scripted)
        options.delivery = LocalAdNetwork::Delivery::Scripted;
    else if (worker)
        options.clock = [&platform] { return platform.Now(); };
    options.screenSize = platform.ScreenSize();
    options.screenDpi = platform.ScreenDpi();

    // The queue goes in first so that it is torn down after the network that posts to it.
    const bool hooked = runtime.Modules().Find<MainThreadQueue>() != nullptr;
    MainThreadQueue& queue = runtime.Modules().Install<MainThreadQueue>(std::make_unique<MainThreadQueue>());
    runtime.Modules().Install<IAdsService>(
        std::make_unique<LocalAdNetwork>(queue, std::move(config), options));
    if (hooked)
        return;
    // Every frame, after input: a stepped network moves on by the frame's real seconds (the time scale
    // is 0 while an advert is up), then whatever the services posted runs on this thread.
    runtime.AddHook(Engine::FrameHook::Input, [&runtime, last = -1.0]() mutable {
        const double now = runtime.GetTime().RealTime();
        const double step = last < 0.0 ? 0.0 : now - last;
        last = now;
        auto* network = dynamic_cast<LocalAdNetwork*>(runtime.Modules().Find<IAdsService>());
        // The back key belongs to a full-screen advert while it is up, as on a phone: it does what
        // the advert's close button does once that is there (an interstitial's countdown has run
        // out, a rewarded one has granted its reward), and nothing before; the game never sees it.
        if (network && network->GetShowingAd() && runtime.GetInput().TakeBack())
            network->Close();
        if (network)
            network->Advance(step);
        if (auto* posted = runtime.Modules().Find<MainThreadQueue>())
            posted->Drain();
    });
}

}  // namespace Services
