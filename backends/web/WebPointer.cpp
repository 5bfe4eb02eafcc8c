/*
 * Converts mouse and touch positions from CSS pixels to drawing-buffer pixels and passes them,
 * with the caller's `out`, to one shared OneFinger. The mapping uses the sizes last given to
 * SetView, so call it again whenever either size changes.
 */
#include "backends/web/WebPointer.hpp"

#include <algorithm>

namespace Backends {

void WebPointer::SetView(glm::vec2 cssSize, glm::ivec2 bufferSize) {
    // A canvas laid out at no size (hidden, not yet styled) still maps to something finite.
    _css = glm::vec2(cssSize.x > 0.0f ? cssSize.x : 1.0f, cssSize.y > 0.0f ? cssSize.y : 1.0f);
    _buffer = glm::max(bufferSize, glm::ivec2(1));
}

glm::vec2 WebPointer::FromCss(glm::vec2 css) const {
    const glm::vec2 scale = glm::vec2(_buffer) / _css;
    // The half pixel is added before scaling and flipping y. With a 400x300 canvas and an 800x600
    // buffer, (0, 0) becomes (1, 599).
    return {(css.x + 0.5f) * scale.x, (_css.y - (css.y + 0.5f)) * scale.y};
}

bool WebPointer::Inside(glm::vec2 css) const {
    return css.x >= 0.0f && css.y >= 0.0f && css.x < _css.x && css.y < _css.y;
}

glm::vec2 WebPointer::OnCanvas(glm::vec2 css) const {
    // At width 400, x = 450 is held at 399. The inner max keeps the upper bound from falling below
    // zero on a canvas under one pixel, where std::clamp would be undefined.
    return FromCss({std::clamp(css.x, 0.0f, std::max(_css.x - 1.0f, 0.0f)),
                    std::clamp(css.y, 0.0f, std::max(_css.y - 1.0f, 0.0f))});
}

void WebPointer::MouseDown(int button, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (button == 0 && Inside(css))
        _finger.MouseDown(FromCss(css), out);
}

void WebPointer::MouseMove(glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    _finger.MouseMove(FromCss(css), out);
}

void WebPointer::MouseUp(int button, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    // A release outside still goes through, unclamped, with Inside telling OneFinger where it
    // happened.
    if (button == 0)
        _finger.MouseUp(FromCss(css), Inside(css), out);
}

void WebPointer::TouchStart(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    _finger.FingerDown(id, OnCanvas(css), out);
}

void WebPointer::TouchMove(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    _finger.FingerMove(id, OnCanvas(css), out);
}

void WebPointer::TouchEnd(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    _finger.FingerUp(id, OnCanvas(css), out);
}

void WebPointer::TouchCancel(long id, std::vector<Engine::InputEvent>& out) {
    _finger.FingerCancel(id, out);
}

void WebPointer::LetGo(std::vector<Engine::InputEvent>& out) {
    _finger.LetGo(out);
}

void WebPointer::Back(std::vector<Engine::InputEvent>& out) const {
    _finger.Send(Engine::InputEvent::Kind::Back, out);
}

}  // namespace Backends
