#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.hpp"
#include "engine/ui/PointerHandlers.hpp"
#include "engine/ui/UiBehaviour.hpp"
#include "engine/ui/UiEvent.hpp"
#include "engine/ui/UiGeometry.hpp"

namespace Engine {

class Graphic;

// A control that raises OnClick when the pointer goes down and comes up on it. It takes the pointer
// through a raycast target on its object or below it (its target graphic, normally). A button that is
// not interactable, or lies in a canvas group that is not, takes no click but still catches the
// pointer, so nothing behind it gets the touch; a press that began while it was locked never clicks.
// Its target graphic is tinted by its state: normalColor, pressedColor while held, disabledColor
// while not interactable.
class Button : public UiBehaviour,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    Button() : UiBehaviour(KindButton) {}
    // The copy has the data but none of the listeners added by code.
    Button(const Button& other);

    UiEvent OnClick;

    bool GetInteractable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    Graphic* GetTargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    // The tint of the current state; white when the button is disabled or inactive.
    glm::vec4 GetCurrentTint() const;
    // The same when the canvas groups above say `groupsInteractable` (for walks that know it).
    glm::vec4 TintFor(bool groupsInteractable) const;
    // The state its look shows when the groups above say `groupsInteractable`; None while inactive.
    ButtonState StateFor(bool groupsInteractable) const;

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

    void DescribeFields(FieldVisitor& f) override;

protected:
    // Without a target set in the data, the graphic on the button's own object.
    void Awake() override;
    // A graphic added after the button is taken as its target here.
    void Start() override;
    void OnDisable() override;

private:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    glm::vec4 _normalColor{1.0f};
    glm::vec4 _pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    bool _pressed = false;
    bool _armed = false;
};

}  // namespace Engine
