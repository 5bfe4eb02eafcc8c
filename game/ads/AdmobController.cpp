/*
 * Runs the adverts' life from load to show to close, driven by service events and by routines.
 * Start leads through PreInit to Init, which makes the first requests; a failed load starts a
 * timed routine that asks again. Show puts a loaded interstitial up, the opening event freezes the
 * game, and the closing event unfreezes it, loads the next ordinary one and starts the interval
 * and press block again. Each interstitial type has its own slot, while the enabled flag, the
 * showing flag and the current type are shared, so a handler must set the current type before it
 * calls HandleAdClosed.
 */
#include "game/ads/AdmobController.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MasterVolume.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/ads/AdmobRewardedAds.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/foundation/DataManager.hpp"
#include "services/ads/IAdsService.hpp"
#include "services/ads/IBannerView.hpp"
#include "services/ads/IFullScreenAd.hpp"

namespace Ads {

thread_local Engine::Ref<AdmobController> AdmobController::_instance;

namespace {

constexpr float kFirstRetrySeconds = 2.0f;
constexpr float kLongestRetrySeconds = 60.0f;

// The devices that are served test adverts.
const std::vector<std::string>& TestDeviceIds() {
    static const std::vector<std::string> ids = {
        "3F2C7A91B4D05E68A1C9F0E2D7B36A45", "8e1d4c7b2a9f03e56d8c1b4a7f2e9d06",
        "C05B9E2F7A14D8E3B6C0F9A2E5D71B48", "1a7f3e9c5b2d8a04f6e1c7b3d9a52e80",
        "D4E8A2C6F0B9137E5A8D2C6B0F4E91A7", "6b0e9d3a7c1f5e82b4d6a0c8e2f71b39",
        "9A3C5E7F1B2D4068ACE1357BDF02468A", "f7e5d3c1b9a8706543210fedcba98765",
        "2468ACE013579BDF2468ACE013579BDF", "5c9e1a3b7d2f6048e1c5a9b3d7f20e64",
        "B1D3F5A7C9E20486B1D3F5A7C9E20486", "0f1e2d3c4b5a69788796a5b4c3d2e1f0",
    };
    return ids;
}

// A missing data manager or missing common data counts as adverts off, so Show then returns before
// it touches the interval or the press block.
bool AdsOnInCommonData() {
    const Ostrel::Data::DataManager* data = Ostrel::Data::DataManager::Instance();
    const Ostrel::Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    return common && common->isAdsEnabled;
}

// Maps a type to its place in the two-element slot array. A value outside the enum, for instance
// from a cast, throws here instead of indexing past the array.
std::size_t IndexOf(InterstitialType type) {
    switch (type) {
        case InterstitialType::Interstitial:
            return 0;
        case InterstitialType::InterstitialStart:
            return 1;
    }
    throw std::out_of_range("interType: " + std::to_string(static_cast<int>(type)) +
                            " is not an interstitial type");
}

}  // namespace

// Doubles from 2 s for each failure after the first, then cuts to the cap: 5 failures give 32 s,
// and 6 reach 64 and return 60. Zero or a negative count gives 2 s. The loop ends once the cap is
// reached, so a very large count costs no more steps and cannot overflow the delay.
float RetryDelayAfter(int failedLoads) {
    float delay = kFirstRetrySeconds;
    for (int i = 1; i < failedLoads && delay < kLongestRetrySeconds; ++i)
        delay *= 2.0f;
    return std::min(delay, kLongestRetrySeconds);
}

// Copies the settings only. Loaded adverts, routine handles and subscriptions start at their
// defaults, because the listeners capture the `this` of the object that made them and a copy must
// make its own.
AdmobController::AdmobController(const AdmobController& other)
    : Engine::Component(other),
      IDisableAdsListener(other),
      _timeBetweenAds(other._timeBetweenAds),
      _minDp(other._minDp),
      _adnroidIds(other._adnroidIds),
      _iosProperty(other._iosProperty) {}

void AdmobController::DescribeFields(Engine::FieldVisitor& f) {
    f("_timeBetweenAds", _timeBetweenAds, Engine::Range(0.0f, 3600.0f));
    f("_minDp", _minDp, Engine::Range(0.0f, 1000.0f));
    f("_adnroidIds", _adnroidIds);
    f("_iosProperty", _iosProperty);
}

Services::IAdsService* AdmobController::AdsService() const {
    return GetRuntime().Modules().Find<Services::IAdsService>();
}

AdmobController::InterstitialSlot& AdmobController::Slot(InterstitialType type) {
    return _interstitials[IndexOf(type)];
}

const AdmobController::InterstitialSlot& AdmobController::Slot(InterstitialType type) const {
    return _interstitials[IndexOf(type)];
}

// --- start-up ---

void AdmobController::Awake() {
    // The first live controller wins; a later one, such as a scene's own copy after a reload,
    // removes its whole game object.
    if (_instance && _instance.Get() != this) {
        GetRuntime().Destroy(GetGameObject());
        return;
    }
    _instance = this;
    // The root is kept rather than this object alone, so that a parent unloaded with its scene
    // cannot take the controller along.
    GetRuntime().DontDestroyOnLoad(GetTransform().Root()->GetGameObject());
}

void AdmobController::Start() {
    // The same test as in Awake, so that a duplicate that still gets as far as Start does not
    // initialise the service a second time.
    if (_instance && _instance.Get() != this) {
        GetRuntime().Destroy(GetGameObject());
        return;
    }
    StartRoutine(PreInit());
}

void AdmobController::OnDestroy() {
    AdsStaticData::RemoveIDisableAdsListener(this);
    // The listeners hold a raw `this`, and an advert held elsewhere through GetInterstitial can
    // outlive the controller, so they must be dropped here.
    for (InterstitialSlot& slot : _interstitials)
        slot.subscriptions.Clear();
    _bannerSubscriptions.Clear();
    // A duplicate being destroyed must not clear the reference to the controller that stays.
    if (_instance.Get() == this)
        _instance = nullptr;
}

Engine::Routine AdmobController::PreInit() {
    co_await Engine::WaitForEndOfFrame();
    // The unit ids must be copied before Init runs, since its requests and the rewarded part use
    // these members.
    _bannerId = _adnroidIds.BannerId();
    _interId = _adnroidIds.InterId();
    _startId = _adnroidIds.StartId();
    _rewardId = _adnroidIds.RewardId();
    if (Services::IAdsService* ads = AdsService()) {
        ads->Initialize([](const Services::InitializationStatus&) {});
        ads->InitializeMediation();
    } else {
        Engine::Log::Warning("ADS: no ads service in this build; adverts stay off");
    }
    SetTestDevices();
    StartRoutine(Init(true));
    AdsStaticData::AddIDisableAdsListener(this);
}

Engine::Routine AdmobController::Init(bool need) {
    co_await Engine::NextFrame();
    if (need && !_inited) {
        _inited = true;
        RequestInterstitial(InterstitialType::Interstitial);
        RequestInterstitial(InterstitialType::InterstitialStart);
        // Show asks AdsDisabled itself before an interstitial goes up, but nothing later on the
        // banner's path does, so the banner is held back here.
        if (!AdsStaticData::AdsDisabled())
            RequestBanner();
    } else {
        RemoveAds();
    }
    co_await Engine::NextFrame();
    if (AdmobRewardedAds* rewarded = AdmobRewardedAds::Instance()) {
        // The callbacks are handed to another object, so they hold a checked reference: once the
        // controller is gone they return an empty request or do nothing.
        Engine::Ref<AdmobController> self(this);
        rewarded->Init(
            _rewardId, [self]() { return self ? self->GetAdRequest() : Services::AdRequest{}; },
            [self]() {
                if (self)
                    self->OnAnyVideoShown();
            });
    }
}

// --- requests ---

Services::AdRequest AdmobController::GetAdRequest() const {
    if (Services::IAdsService* ads = AdsService())
        return ads->CreateAdRequest();
    return {};
}

void AdmobController::SetTestDevices() {
    if (Services::IAdsService* ads = AdsService())
        ads->SetRequestConfiguration(Services::RequestConfiguration{TestDeviceIds()});
}

// Replaces whatever the slot holds with a new advert of this type. The slot is left empty when
// there is no service, when the service creates nothing, or when the start advert has had its
// chance.
void AdmobController::RequestInterstitial(InterstitialType type) {
    InterstitialSlot& slot = Slot(type);
    Services::IAdsService* ads = AdsService();
    // Listeners go first, so that nothing the old advert reports while it is destroyed reaches the
    // handlers.
    slot.subscriptions.Clear();
    if (slot.ad)
        slot.ad->Destroy();
    slot.ad.reset();
    slot.showing = false;
    // The start interstitial has one chance a run, at its first finished level load; past it no
    // request of that kind (a retry, a reload after a failed show) could ever be shown.
    if (type == InterstitialType::InterstitialStart && InterstitialLauncher::IsStartAdsShown())
        return;
    if (!ads)
        return;
    slot.ad = ads->CreateInterstitial(type == InterstitialType::InterstitialStart ? _startId : _interId);
    if (!slot.ad)
        return;
    slot.ad->LoadAd(GetAdRequest());
    slot.subscriptions.Add(slot.ad->OnAdOpening.Listen([this, type]() { OnInterstitialOpening(type); }));
    slot.subscriptions.Add(slot.ad->OnAdClosed.Listen([this, type]() { OnInterstitialClosed(type); }));
    slot.subscriptions.Add(slot.ad->OnAdLoaded.Listen([this, type]() { Slot(type).failedLoads = 0; }));
    slot.subscriptions.Add(slot.ad->OnAdFailedToLoad.Listen(
        [this, type](const Services::AdError& error) { OnInterstitialFailedToLoad(type, error); }));
    slot.subscriptions.Add(slot.ad->OnAdFailedToShow.Listen(
        [this, type](const Services::AdError& error) { OnInterstitialFailedToShow(type, error); }));
}

void AdmobController::OnInterstitialFailedToLoad(InterstitialType type, const Services::AdError& error) {
    InterstitialSlot& slot = Slot(type);
    ++slot.failedLoads;
    const float delay = RetryDelayAfter(slot.failedLoads);
    Engine::Log::Warning("ADS: Interstitial{} LoadAd FAILED: {}; trying again in {} s",
                         type == InterstitialType::InterstitialStart ? " Start" : "", error.ToString(),
                         delay);
    // At most one retry waits per slot; a newer failure replaces the older wait with its own,
    // longer or equal one.
    if (slot.retry)
        StopRoutine(slot.retry);
    slot.retry = StartRoutine(RetryInterstitial(type, delay));
}

Engine::Routine AdmobController::RetryInterstitial(InterstitialType type, float seconds) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    InterstitialSlot& slot = Slot(type);
    // The handle is cleared before the request, so that a new failure does not try to stop the
    // routine that is running this very code.
    slot.retry = {};
    // Gives up when adverts went off during the wait, or when this type is on screen, because the
    // request would destroy the advert being shown.
    if (!_isEnabled || slot.showing)
        co_return;
    const int failed = slot.failedLoads;
    RequestInterstitial(type);
    Slot(type).failedLoads = failed;
}

void AdmobController::OnInterstitialFailedToShow(InterstitialType type, const Services::AdError& error) {
    Engine::Log::Error("ADS: Interstitial{} Show FAILED: {}",
                       type == InterstitialType::InterstitialStart ? " Start" : "", error.ToString());
    InterstitialSlot& slot = Slot(type);
    // Only an advert that had opened froze the game through its slot. One that failed before
    // opening must leave a freeze made by someone else, such as SetIsShowing, in place.
    const bool wasShowing = slot.showing;
    slot.showing = false;
    if (wasShowing) {
        _isShowing = false;
        Unfreeze();
    }
    // The advert is spent: load the next one of the same kind.
    if (_isEnabled)
        RequestInterstitial(type);
}

void AdmobController::RequestBanner() {
    if (!_isEnabled) {
        Engine::Log::Error("ADS: Banner NOT REQUIRED (ads disabled).");
        return;
    }
    Services::IAdsService* ads = AdsService();
    if (!ads)
        return;
    // The old banner is silenced and destroyed before its successor is made, so two never exist
    // side by side here.
    _bannerSubscriptions.Clear();
    if (_adBannerView)
        _adBannerView->Destroy();
    _adBannerView = ads->CreateBanner(
        _bannerId, Services::AdSize::CurrentOrientationAnchoredAdaptive(Services::AdSize::FullWidth),
        Services::AdPosition::Bottom);
    if (!_adBannerView)
        return;
    _bannerSubscriptions.Add(_adBannerView->OnAdLoaded.Listen(this, &AdmobController::OnBannerLoaded));
    _bannerSubscriptions.Add(
        _adBannerView->OnAdFailedToLoad.Listen(this, &AdmobController::OnBannerFailedToLoad));
    _adBannerView->LoadAd(GetAdRequest());
}

void AdmobController::OnBannerLoaded() {
    _bannerFailedLoads = 0;
    // A hidden banner takes no room, so its height is not announced; SetIsBannerVisible does that
    // later, relying on the loaded flag set below.
    if (_isBannerVisible && _adBannerView)
        SetAdBannerHeight(_adBannerView->GetHeightInPixels());
    _isBannerLoaded = true;
    Engine::Log::Info("ADS: Banner LoadAd SUCCESS.");
}

void AdmobController::OnBannerFailedToLoad(const Services::AdError& error) {
    // A warning, not an error: the load is tried again.
    ++_bannerFailedLoads;
    const float delay = RetryDelayAfter(_bannerFailedLoads);
    Engine::Log::Warning("ADS: Banner LoadAd FAILED: {}; trying again in {} s", error.ToString(), delay);
    if (_bannerRetry)
        StopRoutine(_bannerRetry);
    _bannerRetry = StartRoutine(RetryBanner(delay));
}

// Loads into the existing banner view rather than making a new one, so its subscriptions stay
// valid. Without a view, or with adverts off, the retry ends quietly.
Engine::Routine AdmobController::RetryBanner(float seconds) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    _bannerRetry = {};
    if (_isEnabled && _adBannerView)
        _adBannerView->LoadAd(GetAdRequest());
}

Engine::Routine AdmobController::ScheduleBannerAds(int msPeriod) {
    for (;;) {
        if (_adBannerView)
            _adBannerView->LoadAd(GetAdRequest());
        co_await Engine::WaitForSecondsRealtime(static_cast<float>(msPeriod) / 1000.0f);
    }
}

// --- interstitials ---

std::shared_ptr<Services::IInterstitialAd> AdmobController::GetInterstitial(InterstitialType type) const {
    return Slot(type).ad;
}

bool AdmobController::CheckAdsTime() const {
    // The comparison is strict: with a last showing at 100 and an interval of 20, time 120 is
    // still blocked and 120.1 is free. The last showing starts at minus infinity, so the first
    // advert never waits for the interval.
    return GetRuntime().GetTime().GameTime() > _lastShowingTime + _timeBetweenAds;
}

bool AdmobController::IsAdBlocked() const {
    return !CheckAdsTime() || _waitingForTwoClicks;
}

void AdmobController::SetDelay() {
    _lastShowingTime = GetRuntime().GetTime().GameTime();
}

void AdmobController::Show(InterstitialType interType) {
    if (!AdsOnInCommonData())
        return;
    // This local share keeps the advert alive through Show() below, even if a failure handler
    // replaces the one in the slot meanwhile.
    const std::shared_ptr<Services::IInterstitialAd> interstitial = GetInterstitial(interType);
    // This sticks: nothing in this class sets the enabled flag back to true.
    if (AdsStaticData::AdsDisabled())
        _isEnabled = false;
    if (!_isEnabled) {
        // Nothing is shown, but the interval and the two-press block start again.
        HandleAdClosed();
        return;
    }
    if (IsAdBlocked() || _isShowing)
        return;
    if (!interstitial || !interstitial->IsLoaded()) {
        Engine::Log::Error("ADS: Start Interstitial is null or not yet loaded.");
        return;
    }
    Engine::Log::Info("ADS: Start Interstitial {}",
                      interType == InterstitialType::InterstitialStart ? "Start" : "");
    // Only a show that goes ahead makes this type the current one.
    _currentInterstitialType = interType;
    if (!interstitial->Show())
        Engine::Log::Error("ADS: Start Interstitial is null or not yet loaded.");
}

void AdmobController::OnInterstitialOpening(InterstitialType type) {
    InterstitialSlot& slot = Slot(type);
    // A repeated opening event is ignored until the slot has been closed or replaced.
    if (slot.showing)
        return;
    slot.showing = true;
    _currentInterstitialType = type;
    HandleAdOpening();
}

void AdmobController::OnInterstitialClosed(InterstitialType type) {
    InterstitialSlot& slot = Slot(type);
    // A network may report one close twice; only the first counts.
    if (!slot.showing)
        return;
    slot.showing = false;
    _currentInterstitialType = type;
    HandleAdClosed();
}

void AdmobController::HandleAdOpening() {
    _isShowing = true;
    Freeze();
}

void AdmobController::HandleAdClosed() {
    // Only the ordinary type is loaded again, since the start one has a single chance. The enabled
    // test also keeps Show's call with adverts off from requesting anything.
    if (_isEnabled && _currentInterstitialType == InterstitialType::Interstitial &&
        Slot(InterstitialType::Interstitial).ad)
        RequestInterstitial(InterstitialType::Interstitial);
    // Closing always gives the game back, adverts on or off.
    _isShowing = false;
    Unfreeze();
    OnAnyVideoShown();
}

void AdmobController::OnAnyVideoShown() {
    SetDelay();
    _waitingForTwoClicks = true;
    // Drops a wait that may already have counted one press, so two new presses are needed after
    // each advert.
    if (_waitingForClick)
        StopRoutine(_waitingForClick);
    _waitingForClick = StartRoutine(WaitClick());
}

Engine::Routine AdmobController::WaitClick() {
    Engine::Input& input = GetRuntime().GetInput();
    co_await Engine::WaitUntil([&input] { return input.WasPointerPressedThisFrame(); });
    // Without this wait the second test could run in the same frame and count the first press
    // twice.
    co_await Engine::WaitForEndOfFrame();
    co_await Engine::WaitUntil([&input] { return input.WasPointerPressedThisFrame(); });
    ResetAdBlockFlag();
    _waitingForClick = {};
}

// --- freezing ---

void AdmobController::SetTimeScale(bool pause) {
    GetRuntime().GetTime().SetTimeScale(pause ? 0.0f : 1.0f);
}

// True sets full volume and false mutes; the volume saved by Freeze plays no part.
void AdmobController::StopAllSounds(bool enable) {
    Engine::Audio::SetMasterVolume(GetRuntime(), enable ? 1.0f : 0.0f);
}

void AdmobController::Freeze() {
    Engine::Runtime& runtime = GetRuntime();
    // Saves only on the first freeze. With a scale of 0.5 and a volume of 0.8, a second call
    // before Unfreeze would otherwise save 0 and 0, and the game would stay stopped and silent.
    if (!_frozen) {
        _frozen = true;
        _timeScaleBefore = runtime.GetTime().TimeScale();
        _volumeBefore = Engine::Audio::GetMasterVolume(runtime);
    }
    runtime.GetTime().SetTimeScale(0.0f);
    Engine::Audio::SetMasterVolume(runtime, 0.0f);
    // The finger under the advert lets go: the game must not go on shaving beneath it.
    if (Engine::UiSystem* ui = Engine::UiSystem::Find(runtime); ui && ui->GetPressedObject())
        ui->HandleInput({Engine::InputEvent::Kind::PointerCancel, runtime.GetInput().GetPointerPosition()});
}

void AdmobController::Unfreeze() {
    // Without a freeze there is nothing to give back, so a close that had no opening leaves a
    // paused game paused.
    if (!_frozen)
        return;
    _frozen = false;
    Engine::Runtime& runtime = GetRuntime();
    runtime.GetTime().SetTimeScale(_timeScaleBefore);
    Engine::Audio::SetMasterVolume(runtime, _volumeBefore);
}

void AdmobController::SetIsShowing(bool value) {
    _isShowing = value;
    if (value)
        Freeze();
    else
        Unfreeze();
}

// --- banner ---

void AdmobController::SetAdBannerHeight(float value) {
    // The stored height and the announced one can differ: 150 then 120 stores 150 but tells the
    // listeners 120, and 0 clears both.
    _adBannerHeight = value > 0.0f ? std::max(_adBannerHeight, value) : 0.0f;
    OnSetAdBannerHeight.Invoke(value);
}

void AdmobController::SetIsBannerVisible(bool value) {
    if (value == _isBannerVisible)
        return;
    _isBannerVisible = value;
    // With adverts off the wish is still recorded, but control falls through to the hiding branch
    // and announces 0. With adverts on, a banner not yet loaded announces nothing here;
    // OnBannerLoaded will.
    if (value && _isEnabled) {
        if (_adBannerView)
            _adBannerView->Show();
        if (_isBannerLoaded)
            SetAdBannerHeight(_adBannerView ? _adBannerView->GetHeightInPixels()
                                            : std::max(_adBannerHeight, 0.0f));
        return;
    }
    if (_adBannerView)
        _adBannerView->Hide();
    SetAdBannerHeight(0.0f);
}

// Stops the waiting retries and takes the banner down, but leaves the interstitial slots and their
// listeners alone, so an advert on screen can still close and unfreeze the game.
void AdmobController::RemoveAds() {
    _isEnabled = false;
    for (InterstitialSlot& slot : _interstitials)
        if (slot.retry) {
            StopRoutine(slot.retry);
            slot.retry = {};
        }
    if (_bannerRetry) {
        StopRoutine(_bannerRetry);
        _bannerRetry = {};
    }
    if (_adBannerView) {
        // Cleared while the view still exists, so that hiding or destroying it cannot call back
        // into the banner handlers.
        _bannerSubscriptions.Clear();
        _adBannerView->Hide();
        _adBannerView->Destroy();
        _adBannerView.reset();
        SetAdBannerHeight(0.0f);
    }
}

void AdmobController::OnAdsDisabled() {
    RemoveAds();
}

float AdmobController::GetDefaultBannerSize() const {
    const float dpi = GetRuntime().GetPlatform().ScreenDpi();
    // 160 dots per inch is the density at which one dp is one pixel: 50 dp at 320 gives 100
    // pixels, and at 420 gives 131.25, rounded to 131. Under the default rounding mode an exact
    // half goes to the even number.
    return std::nearbyint(_minDp * dpi / 160.0f);
}

}  // namespace Ads
