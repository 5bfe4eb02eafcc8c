/*
 * Turns a finished level load into at most one interstitial offer. Awake ties ShowInterstitial to
 * the loading manager's event and OnDestroy drops that tie.
 */
#include "game/ads/InterstitialLauncher.hpp"

#include "engine/core/Fields.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/flow/LoadingManager.hpp"

namespace Ads {

void InterstitialLauncher::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
}

void InterstitialLauncher::Awake() {
    if (loadingManager)
        _subscriptions.Add(
            loadingManager->LoadFinishEvent.Listen(this, &InterstitialLauncher::ShowInterstitial));
}

void InterstitialLauncher::OnDestroy() {
    _subscriptions.Clear();
}

void InterstitialLauncher::ShowInterstitial() {
    if (!AdsStaticData::FirstLoad()) {
        // A requirement pending at this point is not used up by the start interstitial: it stays
        // set for the next load unless cancelled.
        if (!_startAdsShown) {
            Offer(InterstitialType::InterstitialStart);
        } else if (_interstitialRequired) {
            Offer(InterstitialType::Interstitial);
            _interstitialRequired = false;
        }
    }
    AdsStaticData::SetFirstLoad(false);
    // Set even when the very first load offered nothing, so that run gets no start interstitial
    // later.
    _startAdsShown = true;
}

void InterstitialLauncher::Offer(InterstitialType type) {
    if (AdmobController* controller = AdmobController::Instance())
        controller->Show(type);
}

}  // namespace Ads
