#pragma once

#include <cstdint>

#include "engine/core/Event.hpp"
#include "engine/core/Subscription.hpp"
#include "game/ads/IDisableAdsListener.hpp"
#include "game/foundation/Singleton.hpp"

namespace Engine {
class Canvas;
}

// Screen pixels in the units of `canvas`: pixels / (height of its pixel rectangle) x (height of its
// own rectangle). A canvas of no height gives 0.
float PixelsToCanvasUnits(float pixels, const Engine::Canvas& canvas);

// The banner zone: the height of the advert banner at the bottom of the screen in units of the game's
// main canvas, for the layout that keeps the UI above it. It lives for the whole run (made on first
// use, kept across scene loads). At its start it takes the banner's height from the ad controller
// (the nominal one until a banner has loaded), then follows every height the controller reports, and
// drops to 0 when adverts are switched off.
class BannerZoneUpdater : public Ostrel::Singleton<BannerZoneUpdater>, public Ads::IDisableAdsListener {
public:
    enum class ErrorType : std::int32_t { CanvasIsNull = 0 };

    BannerZoneUpdater() = default;
    BannerZoneUpdater(const BannerZoneUpdater& other)
        : Ostrel::Singleton<BannerZoneUpdater>(other), Ads::IDisableAdsListener(other) {}

    // Told each new zone height, in canvas units.
    Engine::Event<float> OnSetAdBannerHeight;

    float AdBannerHeight() const { return _mAdBannerHeight; }
    // `value` in screen pixels: stored in units of the main canvas (unconverted without a game manager).
    void SetAdBannerHeight(float value);
    float SizeSafeArea() const { return _sizeSafeArea; }
    // Keeps `size` and has the listeners lay out again.
    void AddSafeAreaZone(float size);

    void OnAdsDisabled() override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ShowErrorMessage(ErrorType errorType);
    void OnControllerHeight(float pixels);
    // Units of the main canvas per screen pixel now; 0 without one.
    float UnitsPerPixel() const;

    float _mAdBannerHeight = 0.0f;
    // The height as it was reported, in pixels: a resized window keeps the banner's pixels, so the
    // zone is worked out again in the canvas's new units.
    float _pixels = 0.0f;
    float _unitsPerPixel = 0.0f;
    float _sizeSafeArea = 0.0f;
    Engine::Subscriptions _subscriptions;
};
