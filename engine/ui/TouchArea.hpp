#pragma once

#include "engine/core/Event.hpp"
#include "engine/ui/PointerHandlers.hpp"
#include "engine/ui/UiBehaviour.hpp"

namespace Engine {

// The on-screen touch area the player holds and releases (the game's joystick): its rectangle catches
// the pointer by itself, without a graphic. IsPressed is set before OnPointerDownEvent is raised and
// cleared before OnPointerUpEvent is raised, so every subscriber sees the new state. A touch that went
// down on the area ends with OnPointerUpEvent wherever it is lifted, and also when the platform cancels
// it or the area is switched off while held.
class TouchArea final : public UiBehaviour, public PointerDownHandler, public PointerUpHandler {
public:
    TouchArea() : UiBehaviour(KindTouchArea) {}
    // The copy is released and has no subscribers.
    TouchArea(const TouchArea& other) : UiBehaviour(other) {}

    Event<> OnPointerDownEvent;
    Event<> OnPointerUpEvent;

    bool IsPressed() const { return _pressed; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void OnDisable() override;

private:
    void Release();
    bool _pressed = false;
};

}  // namespace Engine
