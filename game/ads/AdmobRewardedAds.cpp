/*
 * Runs a rewarded video from loading to its result. Init stores the ad id and request factory and
 * starts the first load; ShowRewardedVideo then wraps a caller's callbacks in one function, which
 * ShowReward parks in _callback before it starts the video. The video's events only move flags
 * until the request ends: by a failed show, by the open timeout, or by a close that passes through
 * DeliverDeferred. Those three paths share an order: lower the controller's showing flag, run the
 * parked function through Deliver, then replace the used ad object with a freshly loading one.
 */
#include "game/ads/AdmobRewardedAds.hpp"

#include <new>
#include <utility>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/RewardedVideoShower.hpp"
#include "game/ads/ToastMessage.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"
#include "services/ads/IAdsService.hpp"
#include "services/ads/IFullScreenAd.hpp"

namespace Ads {

thread_local Engine::Ref<AdmobRewardedAds> AdmobRewardedAds::_instance;

// Copies only the three fields that DescribeFields lists. The video, its subscriptions, the
// routines and any open request stay with the original, so a copy needs its own Init.
AdmobRewardedAds::AdmobRewardedAds(const AdmobRewardedAds& other)
    : Engine::Component(other),
      _msgSkipped(other._msgSkipped),
      _msgError(other._msgError),
      showOpenTimeout(other.showOpenTimeout) {}

void AdmobRewardedAds::DescribeFields(Engine::FieldVisitor& f) {
    f("_msgSkipped", _msgSkipped);
    f("_msgError", _msgError);
    f("showOpenTimeout", showOpenTimeout, Engine::Range(0.0f, 120.0f));
}

AdmobRewardedAds* AdmobRewardedAds::Instance() {
    if (AdmobRewardedAds* live = _instance.Get())
        return live;
    // A search that finds nothing leaves _instance empty, so the next call searches again.
    if (Engine::Runtime* runtime = Engine::Runtime::Current())
        _instance = runtime->FindObjectOfType<AdmobRewardedAds>();
    return _instance.Get();
}

void AdmobRewardedAds::OnDisable() {
    // A result waiting for the next frame would be lost with the routine: it goes out now.
    if (_resultPending) {
        if (_deferred)
            StopRoutine(_deferred);
        _deferred = {};
        DeliverDeferred();
    }
}

void AdmobRewardedAds::OnDestroy() {
    // The listeners point at this object, so they go before it does.
    _videoSubscriptions.Clear();
    SetControllerShowing(false);
    if (_instance.Get() == this)
        _instance = nullptr;
}

// --- set-up and loading ---

void AdmobRewardedAds::Init(std::string rewardId, RequestFactory funcAdRequest, Action showResult) {
    // The ad object itself marks set-up as done. While the ads service has supplied none, another
    // call runs the whole set-up again.
    if (_rewardBasedVideo)
        return;
    // The id and the factory must be in place before the request below, which reads both.
    _rewardId = std::move(rewardId);
    GetAdRequest = std::move(funcAdRequest);
    RequestRewardBasedVideo();
    _success = std::move(showResult);
    // The shop buys skins for watched videos through this seam.
    Engine::ModuleRegistry& modules = GetRuntime().Modules();
    if (!modules.Find<Ostrel::Managers::ShopSystem::IRewardedVideoShower>())
        modules.Install<Ostrel::Managers::ShopSystem::IRewardedVideoShower>(std::make_unique<RewardedVideoShower>());
}

void AdmobRewardedAds::RequestRewardBasedVideo() {
    CreateAdObject();
    // Without an ad object nothing is loaded and no failure event follows, so no retry is
    // scheduled either.
    if (_rewardBasedVideo)
        _rewardBasedVideo->LoadAd(GetAdRequest ? GetAdRequest() : Services::AdRequest{});
}

void AdmobRewardedAds::CreateAdObject() {
    // Unsubscribing comes first, so nothing the old video raises while it is destroyed can reach
    // the handlers and be taken for news of the new one.
    _videoSubscriptions.Clear();
    if (_rewardBasedVideo)
        _rewardBasedVideo->Destroy();
    _rewardBasedVideo.reset();
    _videoOpen = false;
    Services::IAdsService* ads = GetRuntime().Modules().Find<Services::IAdsService>();
    if (!ads)
        return;
    _rewardBasedVideo = ads->CreateRewardedAd(_rewardId);
    if (!_rewardBasedVideo)
        return;
    Services::IRewardedAd& video = *_rewardBasedVideo;
    // Every handler is attached before the caller starts the load, so even an answer given during
    // LoadAd is heard.
    _videoSubscriptions.Add(video.OnAdOpening.Listen(this, &AdmobRewardedAds::HandleRewardBasedVideoOpened));
    _videoSubscriptions.Add(video.OnAdClosed.Listen(this, &AdmobRewardedAds::HandleRewardBasedVideoClosed));
    _videoSubscriptions.Add(video.OnAdLoaded.Listen(this, &AdmobRewardedAds::HandleRewardBasedVideoLoaded));
    _videoSubscriptions.Add(
        video.OnAdFailedToLoad.Listen(this, &AdmobRewardedAds::HandleRewardBasedVideoFailedToLoad));
    _videoSubscriptions.Add(
        video.OnAdFailedToShow.Listen(this, &AdmobRewardedAds::HandleRewardBasedVideoFailedToShow));
    _videoSubscriptions.Add(
        video.OnUserEarnedReward.Listen(this, &AdmobRewardedAds::HandleRewardBasedVideoRewarded));
}

void AdmobRewardedAds::HandleRewardBasedVideoLoaded() {
    _failedLoads = 0;
}

void AdmobRewardedAds::HandleRewardBasedVideoFailedToLoad(const Services::AdError&) {
    ++_failedLoads;
    // With a retry already waiting, another failure only raises the count: the running delay keeps
    // its length and the next one grows.
    if (!_rewardAdsActionDelayedRoutine)
        _rewardAdsActionDelayedRoutine = StartRoutine(DelayedRewardAdsAction(RetryDelayAfter(_failedLoads)));
}

Engine::Routine AdmobRewardedAds::DelayedRewardAdsAction(float timeDelay) {
    co_await Engine::WaitForSecondsRealtime(timeDelay);
    // Cleared before the request: if the load failed at once, a handle still set would keep the
    // failure handler from scheduling the next retry.
    _rewardAdsActionDelayedRoutine = {};
    RequestRewardBasedVideo();
}

// --- requests ---

void AdmobRewardedAds::ShowRewardedVideo(Action onAnyResult, Action onSuccess, Action onFailed,
                                         Action onSkipped) {
    if (_videoIsRequested)
        return;
    _videoIsRequested = true;
    const std::uint64_t request = ++_request;
    auto result = [this, request, onAnyResult = std::move(onAnyResult), onSuccess = std::move(onSuccess),
                   onFailed = std::move(onFailed), onSkipped = std::move(onSkipped)](ShowResult shown) {
        // One result per request, and only while it is the open one.
        if (!_videoIsRequested || request != _request)
            return;
        // Reopened before any callback runs, so a callback may ask for another video without being
        // dropped. The rest of this result's callbacks still follow, since they work on captured
        // copies.
        _videoIsRequested = false;
        Engine::Log::Info("ADS: Rewarded video {}", shown == ShowResult::Finished  ? "FINISHED"
                                                    : shown == ShowResult::Skipped ? "SKIPPED"
                                                                                   : "FAILED");
        if (onAnyResult)
            onAnyResult();
        switch (shown) {
            case ShowResult::Failed:
                if (!_msgError.empty())
                    ShowNotification(_msgError);
                if (onFailed)
                    onFailed();
                break;
            case ShowResult::Skipped:
                if (!_msgSkipped.empty())
                    ShowNotification(_msgSkipped);
                if (onSkipped)
                    onSkipped();
                break;
            case ShowResult::Finished:
                if (onSuccess)
                    onSuccess();
                if (_success)
                    _success();
                break;
        }
    };
    // A refused show is reported here directly. The copy left in _callback is harmless, because
    // the check at its top finds no open request.
    if (!ShowReward(result))
        result(ShowResult::Failed);
}

bool AdmobRewardedAds::ShowReward(std::function<void(ShowResult)> callback) {
    // Stored before Show, so an event raised during that call already finds its receiver.
    _callback = std::move(callback);
    if (!_rewardBasedVideo || !_rewardBasedVideo->IsLoaded())
        return false;
    try {
        if (!_rewardBasedVideo->Show())
            return false;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise turn it into an
        // ordinary failed show.
        throw;  // out of memory stops the game (see Engine::Guarded)
    } catch (const std::exception& e) {
        Engine::Log::Error("ADS: Rewarded video Show FAILED: {}", e.what());
        return false;
    }
    // Opening a video does not stop its timer. If one video is closed after 3 s and another is
    // shown at 5 s, the first 10 s timer is still waiting; on waking it would wipe the handle of
    // the new one.
    if (_openTimeout)
        StopRoutine(_openTimeout);
    _openTimeout = StartRoutine(ShowOpenTimeout(_request));
    return true;
}

Engine::Routine AdmobRewardedAds::ShowOpenTimeout(std::uint64_t request) {
    co_await Engine::WaitForSecondsRealtime(showOpenTimeout);
    _openTimeout = {};
    // The timer acts only if its own request is still open and its video has neither opened nor
    // closed with a result on the way.
    if (request != _request || !_videoIsRequested || _videoOpen || _resultPending)
        co_return;
    Engine::Log::Warning("ADS: Rewarded video did not open within {} s; the request ends as failed",
                         showOpenTimeout);
    SetControllerShowing(false);
    Deliver(ShowResult::Failed);
    // Replacing the ad object also drops its listeners, so a video that opens after the timeout no
    // longer changes any state here.
    RequestRewardBasedVideo();
}

void AdmobRewardedAds::Deliver(ShowResult result) {
    // The function is moved out before it runs, so a callback that starts a new request can fill
    // _callback without destroying the function being executed.
    if (auto callback = std::exchange(_callback, {}))
        callback(result);
}

// --- the video's events ---

void AdmobRewardedAds::SetControllerShowing(bool showing) {
    // Only a change made by this object is passed on: a lowering without an earlier raising stops
    // here and leaves a flag set elsewhere alone.
    if (showing == _frozeGame)
        return;
    _frozeGame = showing;
    if (AdmobController* controller = AdmobController::Instance())
        controller->SetIsShowing(showing);
}

void AdmobRewardedAds::HandleRewardBasedVideoOpened() {
    // A repeated opening must not reach the reset below, which would erase a reward already
    // earned.
    if (_videoOpen)
        return;
    _videoOpen = true;
    _wasCurrentVideoRewarded = false;
    SetControllerShowing(true);
}

void AdmobRewardedAds::HandleRewardBasedVideoRewarded(const Services::Reward&) {
    // The reward is only noted here; the close turns it into a result.
    if (_videoOpen)
        _wasCurrentVideoRewarded = true;
}

void AdmobRewardedAds::HandleRewardBasedVideoFailedToShow(const Services::AdError& error) {
    Engine::Log::Warning("ADS: Rewarded video Show FAILED: {}", error.ToString());
    if (_openTimeout)
        StopRoutine(_openTimeout);
    _openTimeout = {};
    _videoOpen = false;
    SetControllerShowing(false);
    Deliver(ShowResult::Failed);
    RequestRewardBasedVideo();
}

void AdmobRewardedAds::HandleRewardBasedVideoClosed() {
    // A network may report one close twice; the second pays nothing.
    if (!_videoOpen)
        return;
    _videoOpen = false;
    SetControllerShowing(false);
    // Set before either route below, since DeliverDeferred does nothing without it.
    _resultPending = true;
    if (GetGameObject().IsActiveInHierarchy() && IsEnabled())
        _deferred = StartRoutine(DeferredRewardAdsHandler());
    // Refused on an inactive object: the result goes out at once rather than never.
    if (!_deferred)
        DeliverDeferred();
}

Engine::Routine AdmobRewardedAds::DeferredRewardAdsHandler() {
    co_await Engine::NextFrame();
    // An old handle left here would make the next close believe a routine had started, and on an
    // inactive object its result would never go out.
    _deferred = {};
    DeliverDeferred();
}

void AdmobRewardedAds::DeliverDeferred() {
    if (!_resultPending)
        return;
    // Cleared first, so a callback that disables this object does not make OnDisable deliver
    // again.
    _resultPending = false;
    Deliver(_wasCurrentVideoRewarded ? ShowResult::Finished : ShowResult::Skipped);
    RequestRewardBasedVideo();
}

// --- notices ---

void AdmobRewardedAds::ShowNotification(const std::string& notificationText) {
    OstrelTools::OstrelLocalizationManager* texts = OstrelTools::OstrelLocalizationManager::Instance();
    // Without a localization manager the text key itself is shown.
    ToastMessage::ShowCustom(texts ? texts->GetLocalText(notificationText) : notificationText);
}

}  // namespace Ads
