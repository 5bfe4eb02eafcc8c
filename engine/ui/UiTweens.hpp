#pragma once

#include <glm/glm.hpp>

#include "engine/tween/TweenManager.hpp"

namespace Engine {

class CanvasGroup;
class Graphic;

// Fades and colour changes of UI widgets. Each tween is bound to its widget: it ends quietly (no
// callbacks) when the widget is destroyed.
Tween FadeTo(TweenManager& tweens, CanvasGroup& group, float alpha, float duration);
Tween FadeTo(TweenManager& tweens, Graphic& graphic, float alpha, float duration);
Tween ColorTo(TweenManager& tweens, Graphic& graphic, const glm::vec4& color, float duration);

}  // namespace Engine
