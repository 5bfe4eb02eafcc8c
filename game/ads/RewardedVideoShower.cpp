#include "game/ads/RewardedVideoShower.hpp"

#include <utility>

#include "game/ads/AdmobRewardedAds.hpp"

namespace Ads {

bool RewardedVideoShower::IsRewardedVideoAvailable() const {
    const AdmobRewardedAds* rewarded = AdmobRewardedAds::Instance();
    // A request already open would drop this one with none of its callbacks: not available then.
    return rewarded && rewarded->IsInitialized() && !rewarded->IsVideoRequested();
}

void RewardedVideoShower::ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onNoReward) {
    AdmobRewardedAds* rewarded = AdmobRewardedAds::Instance();
    if (!IsRewardedVideoAvailable()) {
        if (onNoReward)
            onNoReward();
        return;
    }
    // Failed and skipped both leave the shop as it was; the rewarded adverts show their own notice.
    rewarded->ShowRewardedVideo(nullptr, std::move(onReward), onNoReward, onNoReward);
}

}  // namespace Ads
