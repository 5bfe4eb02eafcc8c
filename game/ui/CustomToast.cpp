/*
 * Shows a message by fading a canvas group in, holding it and fading it out in one tween sequence.
 * Show kills the previous sequence, makes the group transparent, sets the text and fits the
 * backdrop before the new sequence starts. Awake must have recorded the scene height by then, or
 * the backdrop keeps its size.
 */
#include "game/ui/CustomToast.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiTweens.hpp"

namespace {
// Above and below the text's lines inside the backdrop, in canvas units.
constexpr float kPadding = 24.0f;
}  // namespace

void CustomToast::DescribeFields(Engine::FieldVisitor& f) {
    f("canvasGroup", canvasGroup);
    f("text", text);
    f("showTime", showTime, Engine::Range(0.0f, 30.0f));
    f("animaTime", animaTime, Engine::Range(0.0f, 10.0f));
}

void CustomToast::Awake() {
    if (const auto* rect = GetComponent<Engine::RectTransform>())
        _sceneHeight = rect->GetSizeDelta().y;
}

void CustomToast::FitBackdrop() {
    auto* rect = GetComponent<Engine::RectTransform>();
    const auto* textRect = text ? text->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    // A negative _sceneHeight means that Awake has not recorded a height.
    if (!rect || !textRect || _sceneHeight < 0.0f)
        return;
    // The text's box is the backdrop less its margins: what the text needs plus those margins.
    const float margins = rect->GetRect().size.y - textRect->GetRect().size.y;
    const Engine::TextLayout& layout = text->GetLayout(
        Engine::UiSystem::Of(GetRuntime()).GetTextMeasurer(), {textRect->GetRect().size.x, 0.0f});
    const float needed = layout.Bounds().size.y + std::max(margins, 0.0f) + 2.0f * kPadding;
    // Compared with the scene's height, not the current one, so a short message after a long one
    // shrinks the backdrop again.
    rect->SetSizeDelta({rect->GetSizeDelta().x, std::max(_sceneHeight, needed)});
}

void CustomToast::Start() {
    if (canvasGroup)
        canvasGroup->SetAlpha(0.0f);
}

void CustomToast::Show(const std::string& message) {
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    // The sequence below carries the same id. Left running, the old one would go on writing the
    // alpha that is reset next.
    tweens.Kill(Engine::TweenId(static_cast<const void*>(this)));
    if (canvasGroup)
        canvasGroup->SetAlpha(0.0f);
    if (text) {
        text->SetText(message);
        FitBackdrop();
    }
    if (!canvasGroup)
        return;
    tweens.CreateSequence()
        .Append(Engine::FadeTo(tweens, *canvasGroup, 1.0f, animaTime).SetRealTime())
        .AppendInterval(showTime)
        .Append(Engine::FadeTo(tweens, *canvasGroup, 0.0f, animaTime).SetRealTime())
        .SetRealTime()
        .SetId(Engine::TweenId(static_cast<const void*>(this)));
}
