/*
 * Turns the window's size into one scale factor, and from that factor gives the canvas's size in
 * its own units and the root frame that layout starts from. Nothing is stored: the platform is
 * asked for the screen size at each call, so a resized window counts from the next call on. The
 * canvas joins the runtime's UiSystem when enabled and leaves it when disabled.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/DataLimits.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/UiSystem.hpp"

namespace Engine {

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // Written as a negation so that a NaN size also gives 1. A window of no size gives 1 too, so
    // GetSize does not divide by 0 there.
    if (!(screen.x > 0.0f && screen.y > 0.0f && reference.x > 0.0f && reference.y > 0.0f))
        return 1.0f;
    // Blended in log space, so that a wide and a tall window of the same area get the same factor.
    const float m = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f);
    // A 2160 x 1920 window for a 1080 x 1920 reference with match 0.5: the logs are 0.693 and 0,
    // their blend 0.347, the factor about 1.41.
    const float logWidth = std::log(screen.x / reference.x);
    const float logHeight = std::log(screen.y / reference.y);
    return std::exp(logWidth + (logHeight - logWidth) * m);
}

float Canvas::GetMatchWidthOrHeight() const {
    return std::isnan(_matchWidthOrHeight) ? 0.0f : std::clamp(_matchWidthOrHeight, 0.0f, 1.0f);
}

UiRect Canvas::GetPixelRect() const {
    const glm::ivec2 screen = GetRuntime().GetPlatform().ScreenSize();
    return {glm::vec2(0.0f), glm::vec2(std::max(screen.x, 0), std::max(screen.y, 0))};
}

float Canvas::GetScaleFactor() const {
    return ScaleFactorFor(GetPixelRect().size, _referenceResolution, _matchWidthOrHeight);
}

glm::vec2 Canvas::GetSize() const {
    return GetPixelRect().size / GetScaleFactor();
}

UiFrame Canvas::GetRootFrame() const {
    const float s = GetScaleFactor();
    return {UiRect{glm::vec2(0.0f), GetPixelRect().size / s}, UiMapping{glm::vec2(0.0f), glm::vec2(s)}};
}

bool Canvas::IsRootCanvas() const {
    for (const Transform* p = GetTransform().GetParent(); p; p = p->GetParent())
        if (p->GetGameObject().GetComponent<Canvas>())
            return false;
    return true;
}

void Canvas::OnEnable() {
    UiSystem::Of(GetRuntime()).AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Find(GetRuntime()))
        ui->RemoveCanvas(*this);
}

void Canvas::DescribeFields(FieldVisitor& f) {
    f("referenceResolution", _referenceResolution, Range(1.0f, Limits::UiSize));
    f("matchWidthOrHeight", _matchWidthOrHeight, Range(0.0f, 1.0f));
    f("sortOrder", _sortOrder);
}

}  // namespace Engine
