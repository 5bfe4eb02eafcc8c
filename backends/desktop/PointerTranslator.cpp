/*
 * Reduces SDL's mouse, touch, window and key events to a single pointer plus Back and Quit.
 * `_source` is the state that everything hangs on: Press claims it for the mouse or one finger,
 * Release frees it, and moves and releases from a device that does not hold it are dropped.
 * `_last` follows the pointer so that events without a position of their own can still report one.
 * SetView must have the current sizes before Translate runs, since positions are scaled by them.
 */
#include "backends/desktop/PointerTranslator.hpp"

#include <SDL_touch.h>

#include <algorithm>

namespace Backends {

using Kind = Engine::InputEvent::Kind;

void PointerTranslator::SetView(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // At least 1 in each direction, because FromWindow divides by the window size and a window may
    // report zero.
    _window = glm::max(windowSize, glm::ivec2(1));
    _drawable = glm::max(drawableSize, glm::ivec2(1));
}

glm::vec2 PointerTranslator::FromWindow(float x, float y) const {
    // Mouse positions name whole window points; their centres are what the pointer is over.
    const glm::vec2 scale = glm::vec2(_drawable) / glm::vec2(_window);
    // With a 100 x 100 window on a 200 x 200 drawable, the top left point (0, 0) becomes (1, 199):
    // the centre of that point, doubled and counted from the bottom.
    return {(x + 0.5f) * scale.x, (static_cast<float>(_window.y) - (y + 0.5f)) * scale.y};
}

glm::vec2 PointerTranslator::FromTouch(float x, float y) const {
    // A touch reported slightly past the edge is held to the window, so the result never leaves
    // the drawable's bounds.
    const float cx = std::clamp(x, 0.0f, 1.0f), cy = std::clamp(y, 0.0f, 1.0f);
    return {cx * static_cast<float>(_drawable.x), (1.0f - cy) * static_cast<float>(_drawable.y)};
}

bool PointerTranslator::InsideWindow(int x, int y) const {
    return x >= 0 && y >= 0 && x < _window.x && y < _window.y;
}

// Callers check that no source is active first; a second press here would replace the first
// without ending it.
void PointerTranslator::Press(Source source, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _source = source;
    _last = at;
    out.push_back({Kind::PointerDown, at});
}

// `kind` is PointerUp for a real release or PointerCancel for one that must not click. Freeing the
// source also makes the device's own later release event a no-op.
void PointerTranslator::Release(Kind kind, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _source = Source::None;
    _last = at;
    out.push_back({kind, at});
}

void PointerTranslator::Translate(const SDL_Event& event, std::vector<Engine::InputEvent>& out) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                _source != Source::None)
                return;
            Press(Source::Mouse,
                  FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), out);
            return;
        case SDL_MOUSEMOTION:
            // Hovering without a held button reports nothing and leaves `_last` where it was.
            if (event.motion.which == SDL_TOUCH_MOUSEID || _source != Source::Mouse)
                return;
            _last = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            out.push_back({Kind::PointerMove, _last});
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                _source != Source::Mouse)
                return;
            // A release outside the window (the mouse is captured while held) lifts the pointer
            // without clicking anything.
            Release(InsideWindow(event.button.x, event.button.y) ? Kind::PointerUp : Kind::PointerCancel,
                    FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), out);
            return;
        case SDL_FINGERDOWN:
            if (_source != Source::None)
                return;
            // Remembered because other fingers may move or lift meanwhile; only this id can move
            // or release the pointer.
            _finger = event.tfinger.fingerId;
            Press(Source::Finger, FromTouch(event.tfinger.x, event.tfinger.y), out);
            return;
        case SDL_FINGERMOTION:
            if (_source != Source::Finger || event.tfinger.fingerId != _finger)
                return;
            _last = FromTouch(event.tfinger.x, event.tfinger.y);
            out.push_back({Kind::PointerMove, _last});
            return;
        case SDL_FINGERUP:
            if (_source != Source::Finger || event.tfinger.fingerId != _finger)
                return;
            Release(Kind::PointerUp, FromTouch(event.tfinger.x, event.tfinger.y), out);
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // A window event carries no pointer position, so the cancel is reported at the
                    // last one known.
                    if (_source != Source::None)
                        Release(Kind::PointerCancel, _last, out);
                    return;
                default:
                    return;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            if (_source != Source::None)
                Release(Kind::PointerCancel, _last, out);
            return;
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding the key down gives one Back. The pointer's
            // press, if there is one, goes on.
            if (event.key.repeat == 0 &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                out.push_back({Kind::Back, _last});
            return;
        case SDL_QUIT:
            out.push_back({Kind::Quit, _last});
            return;
        default:
            return;
    }
}

}  // namespace Backends
