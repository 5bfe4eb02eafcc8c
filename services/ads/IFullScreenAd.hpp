#pragma once

#include "engine/core/Event.hpp"
#include "services/ads/AdTypes.hpp"

namespace Services {

// A full-screen advert (interstitial or rewarded) of the mobile ads service. One loaded advert is
// shown once; load again (or make a new one) for the next. Events are raised on the main thread only
// (through the main-thread queue), never from inside a call to the advert.
//
// After a Show that returned true exactly one of these follows: OnAdFailedToShow, or OnAdOpening
// and later OnAdClosed. A network may misbehave (a second OnAdClosed); handlers should survive it.
class IFullScreenAd {
public:
    virtual ~IFullScreenAd() = default;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Starts showing the loaded advert; false (and no event) when none has loaded. True only says
    // the show began: it may still fail, with OnAdFailedToShow.
    virtual bool Show() = 0;
    // No event is raised after it; an advert on the screen goes away without OnAdClosed.
    virtual void Destroy() = 0;

    Engine::Event<> OnAdLoaded;
    Engine::Event<const AdError&> OnAdFailedToLoad;
    Engine::Event<> OnAdOpening;
    Engine::Event<> OnAdClosed;
    Engine::Event<const AdError&> OnAdFailedToShow;
};

class IInterstitialAd : public IFullScreenAd {};

// A rewarded advert: OnUserEarnedReward comes between opening and closing when the player watched
// long enough; closed without it means skipped.
class IRewardedAd : public IFullScreenAd {
public:
    Engine::Event<const Reward&> OnUserEarnedReward;
};

}  // namespace Services
