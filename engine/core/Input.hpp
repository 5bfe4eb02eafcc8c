#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace Engine {

// One thing the player did, as the platform reports it. Positions are in window pixels with the
// origin at the bottom left.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, PointerCancel, Back, Quit };
    Kind kind = Kind::PointerMove;
    glm::vec2 position{0.0f};
};

// The state of the one pointer and the back key, updated from the platform's events at the start
// of each frame. `Events()` holds this frame's events in order, for the UI.
class Input {
public:
    bool IsPointerPressed() const { return _pressed; }
    bool WasPointerPressedThisFrame() const { return _downThisFrame; }
    bool WasPointerReleasedThisFrame() const { return _upThisFrame; }
    glm::vec2 GetPointerPosition() const { return _position; }
    bool WasBackPressedThisFrame() const { return _backThisFrame; }
    // This frame's back press for the one that acts on it: true once, then false until the next
    // press, so a back that closed an advert does not also pause the game under it.
    bool TakeBack() {
        const bool pressed = _backThisFrame && !_backTaken;
        _backTaken = true;
        return pressed;
    }
    const std::vector<InputEvent>& Events() const { return _events; }

    // Applies a frame's events (the runtime calls this).
    void BeginFrame(std::vector<InputEvent> events);

private:
    std::vector<InputEvent> _events;
    glm::vec2 _position{0.0f};
    bool _pressed = false;
    bool _downThisFrame = false;
    bool _upThisFrame = false;
    bool _backThisFrame = false;
    bool _backTaken = false;
};

}  // namespace Engine
