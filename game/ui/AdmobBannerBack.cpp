/*
 * Keeps the panel behind the banner matched to the banner's height. Heights arrive in screen
 * pixels from the ad controller's event, and SetImageSize turns them into canvas units. LateUpdate
 * repeats that layout with the last told height when the canvas scale changes, so _told and
 * _unitsPerPixel must be stored together.
 */
#include "game/ui/AdmobBannerBack.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ui/BannerZoneUpdater.hpp"

namespace Ads {

void AdmobBannerBack::DescribeFields(Engine::FieldVisitor& f) {
    f("_defaultBannerDpi", _defaultBannerDpi, Engine::Range(0.0f, 1000.0f));
    f("_backHeightMultiplier", _backHeightMultiplier, Engine::Range(0.0f, 10.0f));
    f("_bannerBack", _bannerBack);
}

float AdmobBannerBack::BannerHeight() const {
    const Engine::RectTransform* rect =
        _bannerBack ? _bannerBack->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    return rect ? rect->GetRect().Height() : 0.0f;
}

void AdmobBannerBack::Start() {
    if (AdmobController* controller = AdmobController::Instance())
        _subscriptions.Add(controller->OnSetAdBannerHeight.Listen(this, &AdmobBannerBack::SetImageSize));
    // The nominal height is in density-independent pixels: SetImageSize converts it at the screen's
    // density, as the banner zone does, so the backing and the space the windows keep agree.
    SetImageSize(0.0f);
}

void AdmobBannerBack::OnDestroy() {
    _subscriptions.Clear();
}

float AdmobBannerBack::UnitsPerPixel() const {
    const Engine::RectTransform* rect =
        _bannerBack ? _bannerBack->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    const Engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    return canvas ? PixelsToCanvasUnits(1.0f, *canvas) : 0.0f;
}

void AdmobBannerBack::LateUpdate() {
    // Exact comparison works because both values come from the same function; without a canvas
    // both are 0 and nothing is redone.
    if (UnitsPerPixel() != _unitsPerPixel)
        SetImageSize(_told);
}

void AdmobBannerBack::SetImageSize(float f) {
    _told = f;
    _unitsPerPixel = UnitsPerPixel();
    // Density-independent pixels are defined at 160 dpi: a nominal 50 on a 320 dpi screen is 100
    // pixels.
    const float nominal = std::nearbyint(_defaultBannerDpi * GetRuntime().GetPlatform().ScreenDpi() / 160.0f);
    const AdmobController* controller = AdmobController::Instance();
    // A told height of 0, as at the start, therefore still yields the nominal height or the
    // controller's current one.
    const float largest = std::max({f, nominal, controller ? controller->AdBannerHeight() : 0.0f});
    GetTransform().SetLocalScale(glm::vec3(1.0f));
    Engine::RectTransform* rect =
        _bannerBack ? _bannerBack->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect)
        return;
    float height = 0.0f;
    const bool advertsOn = !AdsStaticData::AdsDisabled() && controller && controller->IsEnabled();
    if (advertsOn) {
        const Engine::Canvas* canvas = rect->GetCanvas();
        // Converted first, then enlarged: 100 pixels at 0.5 units per pixel are 50 units, and 57.5
        // with the default multiplier.
        height = (canvas ? PixelsToCanvasUnits(largest, *canvas) : largest) * _backHeightMultiplier;
    }
    rect->SetSizeDelta({rect->GetSizeDelta().x, height});
}

}  // namespace Ads
