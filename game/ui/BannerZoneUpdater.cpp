/*
 * Converts banner heights from screen pixels to main canvas units and announces them to the
 * layout. Start takes a first height and subscribes to the ad controller. Its reports, and the
 * switch-off of adverts, then go through SetAdBannerHeight, which stores the pixels, the scale and
 * the converted height before invoking the event. LateUpdate runs the same path again when the
 * canvas scale has changed.
 */
#include "game/ui/BannerZoneUpdater.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/flow/GameManager.hpp"

float PixelsToCanvasUnits(float pixels, const Engine::Canvas& canvas) {
    const float pixelHeight = canvas.GetPixelRect().Height();
    // The negated test also catches a NaN height, so neither it nor a zero reaches the division.
    if (!(pixelHeight > 0.0f))
        return 0.0f;
    // For example, 150 pixels on a canvas 1920 pixels and 1280 units tall give 150 / 1920 * 1280 =
    // 100 units.
    return pixels / pixelHeight * canvas.GetRect().Height();
}

void BannerZoneUpdater::Awake() {
    GetRuntime().DontDestroyOnLoad(GetTransform().Root()->GetGameObject());
}

void BannerZoneUpdater::Start() {
    Ads::AdmobController* controller = Ads::AdmobController::Instance();
    if (Ads::AdsStaticData::AdsDisabled()) {
        SetAdBannerHeight(0.0f);
    } else if (_mAdBannerHeight <= 0.0f && controller) {
        // A banner that loaded before the zone started counts; else the nominal height.
        const float loaded = controller->AdBannerHeight();
        SetAdBannerHeight(loaded > 0.0f ? loaded : controller->GetDefaultBannerSize());
    }
    if (controller)
        _subscriptions.Add(
            controller->OnSetAdBannerHeight.Listen(this, &BannerZoneUpdater::OnControllerHeight));
    Ads::AdsStaticData::AddIDisableAdsListener(this);
}

void BannerZoneUpdater::OnDestroy() {
    _subscriptions.Clear();
    Ads::AdsStaticData::RemoveIDisableAdsListener(this);
}

void BannerZoneUpdater::OnControllerHeight(float pixels) {
    SetAdBannerHeight(pixels > 0.0f ? pixels : 0.0f);
}

void BannerZoneUpdater::OnAdsDisabled() {
    SetAdBannerHeight(0.0f);
}

float BannerZoneUpdater::UnitsPerPixel() const {
    const Ostrel::Managers::GameManager* game = Ostrel::Managers::GameManager::Instance();
    const Engine::Canvas* canvas = game ? game->mainCanvas.Get() : nullptr;
    return canvas ? PixelsToCanvasUnits(1.0f, *canvas) : 0.0f;
}

void BannerZoneUpdater::LateUpdate() {
    // Without a canvas both scales are 0, so the error is not logged again each frame. Once a
    // canvas turns up the scale differs and the kept pixels are converted.
    if (_pixels > 0.0f && UnitsPerPixel() != _unitsPerPixel)
        SetAdBannerHeight(_pixels);
}

void BannerZoneUpdater::SetAdBannerHeight(float value) {
    // Must be kept before `value` is overwritten with canvas units: LateUpdate feeds _pixels back
    // in here, and a converted height would be scaled twice.
    _pixels = value;
    _unitsPerPixel = UnitsPerPixel();
    if (Ostrel::Managers::GameManager* game = Ostrel::Managers::GameManager::Instance()) {
        if (const Engine::Canvas* canvas = game->mainCanvas.Get())
            value = PixelsToCanvasUnits(value, *canvas);
        else
            ShowErrorMessage(ErrorType::CanvasIsNull);
    }
    _mAdBannerHeight = value;
    OnSetAdBannerHeight.Invoke(value);
}

void BannerZoneUpdater::AddSafeAreaZone(float size) {
    _sizeSafeArea = size;
    // The event carries the banner height, not `size`. A listener that wants the size reads
    // SizeSafeArea(), which is why it is stored first.
    OnSetAdBannerHeight.Invoke(_mAdBannerHeight);
}

void BannerZoneUpdater::ShowErrorMessage(ErrorType errorType) {
    switch (errorType) {
        case ErrorType::CanvasIsNull:
            Engine::Log::Error("CANVAS NOT FOUND!");
            return;
    }
    Engine::Log::Error("UI: banner zone error of unknown type {} (errorType)", static_cast<int>(errorType));
}
