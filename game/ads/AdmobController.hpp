#pragma once

#include <array>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Subscription.hpp"
#include "game/ads/AdmobIdsProperty.hpp"
#include "game/ads/IDisableAdsListener.hpp"
#include "game/ads/InterstitialType.hpp"
#include "services/ads/AdTypes.hpp"

namespace Services {
class IAdsService;
class IBannerView;
class IInterstitialAd;
}  // namespace Services

namespace Ads {

// The one long-lived object between the game and the mobile ads service (the runtime's
// Services::IAdsService): it starts the service, keeps an ordinary and a start interstitial loaded,
// puts the banner at the bottom and reports its height, and freezes and mutes the game while a
// full-screen advert is up. Between interstitials it keeps two rules: an interval on the game clock
// and a block until the player has pressed the screen twice. It also hands the rewarded part its unit
// id, its request factory and what to run after a watched video.
//
// Freezing remembers the time scale and the master volume of the moment (a pause, slow motion) and
// closing gives exactly those back, whether or not adverts are still on. A touch in progress is
// released when an advert opens. Failed loads are tried again after 2 s, then 4, 8, ... at most 60 s
// of real time.
class AdmobController : public Engine::Component, public IDisableAdsListener {
public:
    AdmobController() = default;
    AdmobController(const AdmobController& other);

    static AdmobController* Instance() { return _instance.Get(); }

    float _timeBetweenAds = 20.0f;  // seconds of game clock between interstitials
    float _minDp = 50.0f;           // nominal banner height before one has loaded
    AdmobIdsProperty _adnroidIds;
    AdmobIdsProperty _iosProperty;  // an iOS build's; never read here
    // Told each new banner height, in pixels.
    Engine::Event<float> OnSetAdBannerHeight;

    // --- properties ---
    float AdBannerHeight() const { return _adBannerHeight; }
    // Keeps the largest height above 0 (0 resets it); the callbacks get the value itself.
    void SetAdBannerHeight(float value);
    bool IsShowing() const { return _isShowing; }
    // True freezes and mutes the game, false gives back what it had before.
    void SetIsShowing(bool value);
    bool IsBannerVisible() const { return _isBannerVisible; }
    void SetIsBannerVisible(bool value);
    bool IsEnabled() const { return _isEnabled; }
    InterstitialType CurrentInterstitialType() const { return _currentInterstitialType; }
    bool IsWaitingForTwoClicks() const { return _waitingForTwoClicks; }
    double LastShowingTime() const { return _lastShowingTime; }

    // --- interstitials ---
    // Shows an interstitial of `interType` when the rules allow; silent when they do not.
    void Show(InterstitialType interType);
    bool IsAdBlocked() const;
    bool CheckAdsTime() const;
    void SetDelay();
    void SetAdBlockFlag() { _waitingForTwoClicks = true; }
    void ResetAdBlockFlag() { _waitingForTwoClicks = false; }
    // After every advert: the interval and the two-press block start again.
    void OnAnyVideoShown();
    std::shared_ptr<Services::IInterstitialAd> GetInterstitial(InterstitialType type) const;
    void RequestInterstitial(InterstitialType type);
    void RequestBanner();
    void RemoveAds();
    void SetTestDevices();
    Services::AdRequest GetAdRequest() const;
    // round(_minDp x dots per inch / 160), in pixels.
    float GetDefaultBannerSize() const;
    void HandleAdOpening();
    void HandleAdClosed();
    void SetTimeScale(bool pause);
    void StopAllSounds(bool enable);
    void OnAdsDisabled() override;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct InterstitialSlot {
        std::shared_ptr<Services::IInterstitialAd> ad;
        Engine::Subscriptions subscriptions;
        bool showing = false;  // opened and not yet closed
        int failedLoads = 0;   // in a row
        Engine::RoutineHandle retry;
    };

    Engine::Routine PreInit();
    Engine::Routine Init(bool need);
    Engine::Routine WaitClick();
    Engine::Routine ScheduleBannerAds(int msPeriod);
    Engine::Routine RetryInterstitial(InterstitialType type, float seconds);
    Engine::Routine RetryBanner(float seconds);

    Services::IAdsService* AdsService() const;
    InterstitialSlot& Slot(InterstitialType type);
    const InterstitialSlot& Slot(InterstitialType type) const;
    void OnInterstitialOpening(InterstitialType type);
    void OnInterstitialClosed(InterstitialType type);
    void OnInterstitialFailedToLoad(InterstitialType type, const Services::AdError& error);
    void OnInterstitialFailedToShow(InterstitialType type, const Services::AdError& error);
    void OnBannerLoaded();
    void OnBannerFailedToLoad(const Services::AdError& error);
    void Freeze();
    void Unfreeze();

    static thread_local Engine::Ref<AdmobController> _instance;  // one per thread's runtime

    bool _isShowing = false;
    bool _isEnabled = true;
    bool _isBannerLoaded = false;
    bool _inited = false;
    bool _isBannerVisible = true;
    bool _waitingForTwoClicks = false;
    float _adBannerHeight = 0.0f;
    double _lastShowingTime = -std::numeric_limits<double>::infinity();
    std::string _bannerId;
    std::string _interId;
    std::string _startId;
    std::string _rewardId;
    std::array<InterstitialSlot, 2> _interstitials;
    InterstitialType _currentInterstitialType = InterstitialType::Interstitial;
    std::shared_ptr<Services::IBannerView> _adBannerView;
    Engine::Subscriptions _bannerSubscriptions;
    int _bannerFailedLoads = 0;
    Engine::RoutineHandle _bannerRetry;
    Engine::RoutineHandle _waitingForClick;
    // What the game had when the advert froze it.
    bool _frozen = false;
    float _timeScaleBefore = 1.0f;
    float _volumeBefore = 1.0f;
};

// The wait before the next try of a load that failed `failedLoads` times in a row.
float RetryDelayAfter(int failedLoads);

}  // namespace Ads
