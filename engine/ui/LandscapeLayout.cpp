/*
 * Swaps a RectTransform between two placements as its canvas changes shape. Awake keeps the
 * scene's placement, and Follow, called on enabling and in LateUpdate, writes to the rectangle
 * only when the shape flips. Changes made by other code between flips therefore stay, until the
 * next flip overwrites them.
 */
#include "engine/ui/LandscapeLayout.hpp"

#include "engine/core/DataLimits.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine {

void LandscapeLayout::DescribeFields(FieldVisitor& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta, Range(-Limits::UiSize, Limits::UiSize));
}

void LandscapeLayout::Awake() {
    if (const RectTransform* rect = GetComponent<RectTransform>()) {
        _portrait = {rect->GetAnchorMin(), rect->GetAnchorMax(), rect->GetAnchoredPosition(),
                     rect->GetSizeDelta()};
        _remembered = true;
    }
}

void LandscapeLayout::OnEnable() {
    Follow();
}

void LandscapeLayout::LateUpdate() {
    Follow();
}

void LandscapeLayout::Follow() {
    RectTransform* rect = GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas || !_remembered)
        return;
    const glm::vec2 size = canvas->GetRect().size;
    // A square canvas counts as portrait. _landscape starts false, matching the scene's own
    // placement, so nothing is written until the canvas is first seen wider than tall.
    const bool landscape = size.x > size.y;
    if (landscape == _landscape)
        return;
    _landscape = landscape;
    Place(*rect, landscape ? Placement{anchorMin, anchorMax, anchoredPosition, sizeDelta} : _portrait);
}

void LandscapeLayout::Place(RectTransform& rect, const Placement& p) {
    rect.SetAnchors(p.anchorMin, p.anchorMax);
    rect.SetAnchoredPosition(p.anchoredPosition);
    rect.SetSizeDelta(p.sizeDelta);
}

}  // namespace Engine
