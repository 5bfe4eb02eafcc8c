#include "backends/web/WebPointer.hpp"

#include <algorithm>

namespace Backends {

using Kind = Engine::InputEvent::Kind;

void WebPointer::SetView(glm::vec2 cssSize, glm::ivec2 bufferSize) {
    // A canvas laid out at no size (hidden, not yet styled) still maps to something finite.
    _css = glm::vec2(cssSize.x > 0.0f ? cssSize.x : 1.0f, cssSize.y > 0.0f ? cssSize.y : 1.0f);
    _buffer = glm::max(bufferSize, glm::ivec2(1));
}

glm::vec2 WebPointer::FromCss(glm::vec2 css) const {
    const glm::vec2 scale = glm::vec2(_buffer) / _css;
    return {(css.x + 0.5f) * scale.x, (_css.y - (css.y + 0.5f)) * scale.y};
}

bool WebPointer::Inside(glm::vec2 css) const {
    return css.x >= 0.0f && css.y >= 0.0f && css.x < _css.x && css.y < _css.y;
}

glm::vec2 WebPointer::OnCanvas(glm::vec2 css) const {
    return FromCss({std::clamp(css.x, 0.0f, std::max(_css.x - 1.0f, 0.0f)),
                    std::clamp(css.y, 0.0f, std::max(_css.y - 1.0f, 0.0f))});
}

void WebPointer::Press(Source source, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _source = source;
    _last = at;
    out.push_back({Kind::PointerDown, at});
}

void WebPointer::Release(Kind kind, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _source = Source::None;
    _last = at;
    out.push_back({kind, at});
}

void WebPointer::MouseDown(int button, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (button != 0 || _source != Source::None || !Inside(css))
        return;
    Press(Source::Mouse, FromCss(css), out);
}

void WebPointer::MouseMove(glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (_source != Source::Mouse)
        return;
    _last = FromCss(css);
    out.push_back({Kind::PointerMove, _last});
}

void WebPointer::MouseUp(int button, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (button != 0 || _source != Source::Mouse)
        return;
    // Let go outside the canvas, the button lifts the pointer without clicking anything.
    Release(Inside(css) ? Kind::PointerUp : Kind::PointerCancel, FromCss(css), out);
}

void WebPointer::TouchStart(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (_source != Source::None)
        return;
    _finger = id;
    Press(Source::Finger, OnCanvas(css), out);
}

void WebPointer::TouchMove(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (_source != Source::Finger || id != _finger)
        return;
    _last = OnCanvas(css);
    out.push_back({Kind::PointerMove, _last});
}

void WebPointer::TouchEnd(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out) {
    if (_source != Source::Finger || id != _finger)
        return;
    Release(Kind::PointerUp, OnCanvas(css), out);
}

void WebPointer::TouchCancel(long id, std::vector<Engine::InputEvent>& out) {
    if (_source != Source::Finger || id != _finger)
        return;
    Release(Kind::PointerCancel, _last, out);
}

void WebPointer::LetGo(std::vector<Engine::InputEvent>& out) {
    if (_source != Source::None)
        Release(Kind::PointerCancel, _last, out);
}

void WebPointer::Back(std::vector<Engine::InputEvent>& out) const {
    out.push_back({Kind::Back, _last});
}

}  // namespace Backends
