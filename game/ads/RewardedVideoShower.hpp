#pragma once

#include "game/economy/IRewardedVideoShower.hpp"

namespace Ads {

// The shop's view of the rewarded adverts: it asks whichever AdmobRewardedAds the game has at the
// moment of the call, so it holds nothing that could outlive it. Installed by AdmobRewardedAds when
// it wakes, unless a shower is already installed (a test's stand-in).
class RewardedVideoShower final : public Ostrel::Managers::ShopSystem::IRewardedVideoShower {
public:
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onNoReward) override;
};

}  // namespace Ads
