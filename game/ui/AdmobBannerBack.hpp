#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {
class Image;
}

namespace Ads {

// Sizes the panel that fills the strip behind the advert banner, a little taller than the banner, and
// follows every height the ad controller reports. It never shrinks below the nominal banner height
// while adverts are on; with adverts off, or with no ad controller (no banner at all), it is 0.
class AdmobBannerBack : public Engine::Component {
public:
    AdmobBannerBack() = default;
    AdmobBannerBack(const AdmobBannerBack& other)
        : Engine::Component(other),
          _defaultBannerDpi(other._defaultBannerDpi),
          _backHeightMultiplier(other._backHeightMultiplier),
          _bannerBack(other._bannerBack) {}

    float _defaultBannerDpi = 50.0f;
    float _backHeightMultiplier = 1.15f;
    Engine::Ref<Engine::Image> _bannerBack;

    // The panel's height, in its canvas's units.
    float BannerHeight() const;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // `f` in screen pixels.
    void SetImageSize(float f);
    float UnitsPerPixel() const;

    // The last height told, in pixels, and the canvas's scale it was laid out at: a resized window
    // lays the panel out again in the new units, as tall in pixels as the banner over it.
    float _told = 0.0f;
    float _unitsPerPixel = 0.0f;

    Engine::Subscriptions _subscriptions;
};

}  // namespace Ads
