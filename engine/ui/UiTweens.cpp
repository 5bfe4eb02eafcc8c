/*
 * Each tween reads and writes its widget through a raw pointer held by the two lambdas. SetTarget
 * is what ties the tween to that widget, so it must stay on each chain: without it the lambdas
 * could be called after the widget is gone.
 */
#include "engine/ui/UiTweens.hpp"

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"

namespace Engine {

Tween FadeTo(TweenManager& tweens, CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    return tweens.To<float>([g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration)
        .SetTarget(group);
}

Tween FadeTo(TweenManager& tweens, Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return tweens.To<float>([g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration)
        .SetTarget(graphic);
}

Tween ColorTo(TweenManager& tweens, Graphic& graphic, const glm::vec4& color, float duration) {
    Graphic* g = &graphic;
    return tweens
        .To<glm::vec4>([g] { return g->GetColor(); }, [g](glm::vec4 c) { g->SetColor(c); }, color, duration)
        .SetTarget(graphic);
}

}  // namespace Engine
