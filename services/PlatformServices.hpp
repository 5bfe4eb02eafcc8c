#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/analytics/IAnalytics.hpp"

namespace Engine {
class Runtime;
}

namespace Services {

// How the app wants the advertising service: the local ad network set by data/config/Ads.json.
struct AdsServiceOptions {
    // The window: the network's worker thread follows the platform's real clock, as an SDK does.
    // Otherwise (headless, tests) the network is stepped by each frame's real seconds, and an advert
    // nobody closes closes itself a second after its close button comes up. In a build without
    // threads (the web) a window's network is stepped by the frame hook too, and still waits for the
    // player to close its adverts.
    bool threaded = false;
    // A per-run override of the network's behaviour, "fill=0.5,show-fail=0.2" (ApplyAdsOverrides).
    std::string overrides;
};

// Installs the local stand-ins of the phone's services on `runtime`, each under its interface
// (Runtime::Modules): haptics through the platform's vibration; the main-thread queue and the local
// ad network under IAdsService, with a frame hook (after input) that moves a stepped network on and
// runs what the services posted. The app calls this once, when it assembles the runtime; game code
// asks the runtime for the interface and never makes one itself. A service that is not installed is
// skipped by the game.
void InstallPlatformServices(Engine::Runtime& runtime, const AdsServiceOptions& ads = {});

// What a replay changes of the services (app/replay): a player's run has its adverts delivered
// where the recorded run had them and its analytics check give the recorded result; a recorder hears
// the check's result.
struct ServiceReplayOptions {
    bool scriptedAdverts = false;  // LocalAdNetwork::Delivery::Scripted
    std::optional<DependencyStatus> analyticsStatus;
    std::function<void(DependencyStatus)> onAnalyticsChecked;  // on the check's thread
};
void InstallPlatformServices(Engine::Runtime& runtime, const AdsServiceOptions& ads,
                             const ServiceReplayOptions& replay);

// The ads part of the above, on its own: the queue, the network and the hook. Without
// data/config/Ads.json no ad service is installed; a file that cannot be read or a bad override is
// logged ("ADS: ...") and leaves the service out too.
void InstallAdsService(Engine::Runtime& runtime, const AdsServiceOptions& ads = {}, bool scripted = false);

}  // namespace Services
