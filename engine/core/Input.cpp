/*
 * Folds a frame's events, in order, into the latest pointer position, a held state and flags that
 * last until the next call.
 */
#include "engine/core/Input.hpp"

namespace Engine {

void Input::BeginFrame(std::vector<InputEvent> events) {
    _events = std::move(events);
    // _pressed is not reset, since a hold spans frames.
    _downThisFrame = _upThisFrame = _backThisFrame = _backTaken = false;
    for (const InputEvent& e : _events) {
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                _position = e.position;
                _pressed = true;
                _downThisFrame = true;
                break;
            case InputEvent::Kind::PointerMove: _position = e.position; break;
            case InputEvent::Kind::PointerUp:
            case InputEvent::Kind::PointerCancel:
                _position = e.position;
                // Down then up within one frame sets both flags; an up without a press reports no
                // release.
                if (_pressed) _upThisFrame = true;
                _pressed = false;
                break;
            case InputEvent::Kind::Back: _backThisFrame = true; break;
            case InputEvent::Kind::Quit: break;
        }
    }
}

}  // namespace Engine
