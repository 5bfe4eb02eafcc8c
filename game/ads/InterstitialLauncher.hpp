#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"
#include "game/ads/InterstitialType.hpp"

namespace Ostrel::Managers {
class LoadingManager;
}

namespace Ads {

// Decides at every finished level load whether an interstitial is due: none at the very first load
// after installation, the start interstitial at the first load of every later run, and later an
// ordinary one only when a window asked for it since the previous load. The two flags live for the
// run (across scene loads) and are not stored.
class InterstitialLauncher : public Engine::Component {
public:
    InterstitialLauncher() = default;
    InterstitialLauncher(const InterstitialLauncher& other) = default;

    Engine::Ref<Ostrel::Managers::LoadingManager> loadingManager;

    // Asked before a level load by the windows that lead into it (decline, retry, reload).
    static void RequireInterstitialOnStart() { _interstitialRequired = true; }
    static void CancelInterstitialRequirement() { _interstitialRequired = false; }
    static void SetShownFlag() { _startAdsShown = true; }
    static bool IsInterstitialRequired() { return _interstitialRequired; }
    static bool IsStartAdsShown() { return _startAdsShown; }
    // A new run of the application: neither flag set (what a restart does; tests use it).
    static void BeginNewRun() {
        _startAdsShown = false;
        _interstitialRequired = false;
    }

    // Runs at each LoadFinishEvent of loadingManager; afterwards the first-load preference is 0.
    void ShowInterstitial();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Hands a due interstitial to the ad controller, which applies its own rules (interval, presses).
    static void Offer(InterstitialType type);

    static inline thread_local bool _startAdsShown = false;
    static inline thread_local bool _interstitialRequired = false;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ads
