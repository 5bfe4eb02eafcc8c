/*
 * Turns SDL mouse, touch, window and key events into the engine's input events, with positions in
 * drawable pixels counted from the bottom-left corner. Translate sorts the events and converts
 * their positions by the sizes last given to SetView, so those must be current before events are
 * translated. Mouse and touch both go through the one `_finger`, which is handed `out` to add to.
 */
#include "backends/desktop/PointerTranslator.hpp"

#include <SDL_touch.h>

#include <algorithm>

namespace Backends {

using Kind = Engine::InputEvent::Kind;

// Sizes of at least 1 keep the scale in FromWindow from dividing by zero.
void PointerTranslator::SetView(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    _window = glm::max(windowSize, glm::ivec2(1));
    _drawable = glm::max(drawableSize, glm::ivec2(1));
}

// SDL counts y from the top, so it is flipped here. With a 540x960 window and a 1080x1920
// drawable, the mouse at (0, 0) becomes (1, 1919).
glm::vec2 PointerTranslator::FromWindow(float x, float y) const {
    // Mouse positions name whole window points; their centres are what the pointer is over.
    const glm::vec2 scale = glm::vec2(_drawable) / glm::vec2(_window);
    return {(x + 0.5f) * scale.x, (static_cast<float>(_window.y) - (y + 0.5f)) * scale.y};
}

// SDL gives touches as fractions of the window, so the window's size is not needed: (0.5, 0.25) on
// a 1080x1920 drawable becomes (540, 1440).
glm::vec2 PointerTranslator::FromTouch(float x, float y) const {
    const float cx = std::clamp(x, 0.0f, 1.0f), cy = std::clamp(y, 0.0f, 1.0f);
    return {cx * static_cast<float>(_drawable.x), (1.0f - cy) * static_cast<float>(_drawable.y)};
}

// The far edges are outside: in a window 540 wide, x = 539 is in and 540 is not.
bool PointerTranslator::InsideWindow(int x, int y) const {
    return x >= 0 && y >= 0 && x < _window.x && y < _window.y;
}

void PointerTranslator::Translate(const SDL_Event& event, std::vector<Engine::InputEvent>& out) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as mouse events, marked with this id. They are dropped
            // here and in the two cases below, or one touch would arrive twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return;
            _finger.MouseDown(FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                              out);
            return;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return;
            _finger.MouseMove(FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
                              out);
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return;
            // The mouse is captured while held, so a release may come from outside the window.
            _finger.MouseUp(FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                            InsideWindow(event.button.x, event.button.y), out);
            return;
        case SDL_FINGERDOWN:
            _finger.FingerDown(event.tfinger.fingerId, FromTouch(event.tfinger.x, event.tfinger.y), out);
            return;
        case SDL_FINGERMOTION:
            _finger.FingerMove(event.tfinger.fingerId, FromTouch(event.tfinger.x, event.tfinger.y), out);
            return;
        case SDL_FINGERUP:
            _finger.FingerUp(event.tfinger.fingerId, FromTouch(event.tfinger.x, event.tfinger.y), out);
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // The release may go elsewhere once the window loses focus or is hidden, so the
                // pointer is let go here and not left held.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    _finger.LetGo(out);
                    return;
                default:
                    return;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            _finger.LetGo(out);
            return;
        case SDL_KEYDOWN:
            // Holding the key down makes SDL repeat the event; only the first press counts, so one
            // long press goes back one step.
            if (event.key.repeat == 0 &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                _finger.Send(Kind::Back, out);
            return;
        case SDL_QUIT:
            _finger.Send(Kind::Quit, out);
            return;
        default:
            return;
    }
}

}  // namespace Backends
