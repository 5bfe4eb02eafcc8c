/*
 * Debug triggers that call the advert controllers directly, leaving the interstitial launcher's
 * flags and the first-load mark as they were.
 */
#include "game/ads/TestAdmobController.hpp"

#include "engine/core/Log.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdmobRewardedAds.hpp"

namespace Ads {

void TestAdmobController::ShowAds() {
    if (AdmobController* controller = AdmobController::Instance())
        controller->Show(InterstitialType::Interstitial);
}

void TestAdmobController::ShowAdsStart() {
    if (AdmobController* controller = AdmobController::Instance())
        controller->Show(InterstitialType::InterstitialStart);
}

void TestAdmobController::ShowReward() {
    AdmobRewardedAds* rewarded = AdmobRewardedAds::Instance();
    if (!rewarded)
        return;
    // The callbacks are told apart by position alone: any result, reward, failure, skip. The
    // logged words follow that order, so swapping two would mislabel a result.
    rewarded->ShowRewardedVideo(
        [] { Engine::Log::Info("RESULT: ANY"); }, [] { Engine::Log::Info("RESULT: SUCCESS"); },
        [] { Engine::Log::Info("RESULT: FAILED"); }, [] { Engine::Log::Info("RESULT: SKIP"); });
}

}  // namespace Ads
