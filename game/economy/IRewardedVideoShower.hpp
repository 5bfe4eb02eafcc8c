#pragma once

#include <functional>

namespace Ostrel::Managers::ShopSystem {

// The rewarded adverts as the shop sees them: a runtime module (Modules()) installed by the adverts
// side, so the shop needs no advert code of its own. Exactly one of the two callbacks runs, on the main
// loop, once the advert has closed: onReward when the player earned the reward, onNoReward when the
// advert was skipped, failed to show or none could be loaded (the shower tells the player why).
class IRewardedVideoShower {
public:
    virtual ~IRewardedVideoShower() = default;

    // True when an advert could be asked for now (adverts on, the network set up).
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onNoReward) = 0;
};

}  // namespace Ostrel::Managers::ShopSystem
