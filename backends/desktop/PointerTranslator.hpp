#pragma once

#include <SDL_events.h>

#include <glm/glm.hpp>
#include <vector>

#include "backends/common/OneFinger.hpp"
#include "engine/core/Input.hpp"

namespace Backends {

// Turns SDL's events into the engine's one pointer (by the rules of OneFinger), the back key and quit.
// SDL's touch-to-mouse copies are ignored, so a touch never counts twice. A release outside the
// window, a lost focus, a hidden window or the app going to the background lift a press without a
// click. Positions are drawable pixels with the origin at the bottom left.
class PointerTranslator {
public:
    // The window's size in SDL's window coordinates and its drawable size in pixels (larger on
    // high-dpi screens).
    void SetView(glm::ivec2 windowSize, glm::ivec2 drawableSize);
    void Translate(const SDL_Event& event, std::vector<Engine::InputEvent>& out);
    bool IsPressed() const { return _finger.IsPressed(); }

    // A point in window coordinates (top-left origin) in drawable pixels (bottom-left origin).
    glm::vec2 FromWindow(float x, float y) const;
    // A touch position (0 to 1 across the window, top-left origin) in drawable pixels.
    glm::vec2 FromTouch(float x, float y) const;

private:
    bool InsideWindow(int x, int y) const;

    glm::ivec2 _window{1, 1};
    glm::ivec2 _drawable{1, 1};
    OneFinger _finger;
};

}  // namespace Backends
