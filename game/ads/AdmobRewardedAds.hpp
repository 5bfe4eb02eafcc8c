#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Subscription.hpp"
#include "game/ads/ShowResult.hpp"
#include "services/ads/AdTypes.hpp"

namespace Services {
class IRewardedAd;
}

namespace Ads {

// Keeps one rewarded video loaded and shows it on request. Every accepted request ends with exactly
// one result, whatever the network does: no video ready (failed at once), a show that fails after it
// began or never opens (failed), a close before the reward (skipped), a close after it (finished, one
// frame after the close); a second close of the same video pays nothing. A request made while one is
// open is dropped and none of its callbacks run. A failed or skipped video shows a short notice.
// Failed loads are tried again after 2 s, then 4, 8, ... at most 60 s of real time.
class AdmobRewardedAds : public Engine::Component {
public:
    using Action = std::function<void()>;
    using RequestFactory = std::function<Services::AdRequest()>;

    AdmobRewardedAds() = default;
    AdmobRewardedAds(const AdmobRewardedAds& other);

    // The remembered one, else the first in the loaded scenes (remembered); nullptr when none.
    static AdmobRewardedAds* Instance();

    std::string _msgSkipped;  // text key of the skipped notice; empty: none
    std::string _msgError;    // text key of the failed notice; empty: none
    // How long a begun show may take to open before the request ends as failed (real seconds).
    float showOpenTimeout = 10.0f;

    // Once, from the ad controller's start-up; a second call changes nothing.
    void Init(std::string rewardId, RequestFactory funcAdRequest, Action showResult);
    // The windows' one call; any argument may be empty.
    void ShowRewardedVideo(Action onAnyResult, Action onSuccess, Action onFailed, Action onSkipped);
    bool ShowReward(std::function<void(ShowResult)> callback);
    void RequestRewardBasedVideo();
    void CreateAdObject();
    void ShowNotification(const std::string& notificationText);

    bool IsVideoRequested() const { return _videoIsRequested; }
    bool IsInitialized() const { return static_cast<bool>(_rewardBasedVideo); }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const Services::AdError& error);
    void HandleRewardBasedVideoFailedToShow(const Services::AdError& error);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoRewarded(const Services::Reward& reward);
    void HandleRewardBasedVideoClosed();
    Engine::Routine DelayedRewardAdsAction(float timeDelay);
    Engine::Routine DeferredRewardAdsHandler();
    Engine::Routine ShowOpenTimeout(std::uint64_t request);
    // Ends the open request with `result` (once; nothing when none is open).
    void Deliver(ShowResult result);
    void DeliverDeferred();
    void SetControllerShowing(bool showing);

    static thread_local Engine::Ref<AdmobRewardedAds> _instance;  // one per thread's runtime

    bool _wasCurrentVideoRewarded = false;
    bool _videoIsRequested = false;
    std::string _rewardId;
    RequestFactory GetAdRequest;
    std::shared_ptr<Services::IRewardedAd> _rewardBasedVideo;
    Engine::Subscriptions _videoSubscriptions;
    Engine::RoutineHandle _rewardAdsActionDelayedRoutine;
    std::function<void(ShowResult)> _callback;
    Action _success;

    std::uint64_t _request = 0;   // counts accepted requests; the open one is the last
    bool _videoOpen = false;      // the video has opened and not yet closed
    bool _resultPending = false;  // closed; the result goes out next frame
    bool _frozeGame = false;      // this video set the controller's IsShowing
    int _failedLoads = 0;
    Engine::RoutineHandle _deferred;
    Engine::RoutineHandle _openTimeout;
};

}  // namespace Ads
