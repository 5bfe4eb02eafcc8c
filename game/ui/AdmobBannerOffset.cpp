#include "game/ui/AdmobBannerOffset.hpp"

#include "engine/core/Fields.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/ui/BannerZoneUpdater.hpp"

namespace Ads {

void AdmobBannerOffset::DescribeFields(Engine::FieldVisitor& f) {
    f("_backHeightMultiplier", _backHeightMultiplier, Engine::Range(0.0f, 10.0f));
}

void AdmobBannerOffset::Awake() {
    if (const Engine::RectTransform* rect = GetComponent<Engine::RectTransform>()) {
        _hasBase = true;
        _basePosition = rect->GetAnchoredPosition();
        _baseSize = rect->GetSizeDelta();
    }
}

void AdmobBannerOffset::OnEnable() {
    if (BannerZoneUpdater* zone = BannerZoneUpdater::Instance())
        SetImageSize(zone->AdBannerHeight());
}

void AdmobBannerOffset::Start() {
    if (BannerZoneUpdater* zone = BannerZoneUpdater::Instance())
        _subscriptions.Add(zone->OnSetAdBannerHeight.Listen(this, &AdmobBannerOffset::SetImageSize));
}

void AdmobBannerOffset::OnDestroy() {
    // Ending the subscription never makes a banner zone.
    _subscriptions.Clear();
}

void AdmobBannerOffset::SetImageSize(float size) {
    Engine::RectTransform* rect = GetComponent<Engine::RectTransform>();
    if (!rect || !_hasBase)
        return;
    const float h = size > 0.0f ? _backHeightMultiplier * size : 0.0f;
    // The rectangle loses h at its bottom: shorter by h, and moved up by the part of h that the pivot
    // would otherwise take from the top.
    const float pivot = rect->GetPivot().y;
    rect->SetSizeDelta({rect->GetSizeDelta().x, _baseSize.y - h});
    rect->SetAnchoredPosition({rect->GetAnchoredPosition().x, _basePosition.y + h * (1.0f - pivot)});
}

}  // namespace Ads
