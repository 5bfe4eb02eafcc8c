/*
 * Gives lifting and disabling one shared release path, which does nothing unless the area is
 * pressed, so each press ends once.
 */
#include "engine/ui/TouchArea.hpp"

namespace Engine {

void TouchArea::OnPointerDown(const PointerEventData&) {
    _pressed = true;
    OnPointerDownEvent.Invoke();
}

void TouchArea::OnPointerUp(const PointerEventData&) {
    Release();
}

void TouchArea::OnDisable() {
    Release();
}

void TouchArea::Release() {
    if (!_pressed)
        return;
    _pressed = false;
    OnPointerUpEvent.Invoke();
}

}  // namespace Engine
