/*
 * Turns pointer events into clicks and a tint for the target graphic. A press passes through two
 * flags: pointer down sets _pressed if the button may be used, pointer up moves that into _armed,
 * and the click handler consumes _armed before raising OnClick. Tint and state are computed on
 * request from the same flags, so nothing has to be refreshed when they change.
 */
#include "engine/ui/Button.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"

namespace Engine {

// _pressed and _armed are left out, so a copy made during a press starts unpressed.
Button::Button(const Button& other)
    : UiBehaviour(other),
      PointerDownHandler(other),
      PointerUpHandler(other),
      PointerClickHandler(other),
      _interactable(other._interactable),
      _targetGraphic(other._targetGraphic),
      _normalColor(other._normalColor),
      _pressedColor(other._pressedColor),
      _disabledColor(other._disabledColor) {}

bool Button::IsInteractable() const {
    return _interactable && CanvasGroup::Combined(GetGameObject()).interactable;
}

// The link runs both ways, so the old graphic is released first, but only if it still names this
// button; another button may have claimed it since.
void Button::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = _targetGraphic.Get(); old && old->_tintedBy.Get() == this)
        old->_tintedBy = nullptr;
    _targetGraphic = graphic;
    if (graphic)
        graphic->_tintedBy = this;
}

// An inactive button skips the walk up the ancestors, because TintFor returns white for it
// whatever the argument. TintFor adds the button's own flag.
glm::vec4 Button::GetCurrentTint() const {
    return TintFor(IsActiveAndEnabled() && CanvasGroup::Combined(GetGameObject()).interactable);
}

glm::vec4 Button::TintFor(bool groupsInteractable) const {
    if (!IsActiveAndEnabled())
        return glm::vec4(1.0f);
    if (!(_interactable && groupsInteractable))
        return _disabledColor;
    return _pressed ? _pressedColor : _normalColor;
}

ButtonState Button::StateFor(bool groupsInteractable) const {
    if (!IsActiveAndEnabled())
        return ButtonState::None;
    if (!(_interactable && groupsInteractable))
        return ButtonState::Disabled;
    return _pressed ? ButtonState::Pressed : ButtonState::Normal;
}

// Runs the setter even when a target is already stored, since copying fills only _targetGraphic
// and leaves the graphic's _tintedBy unset.
void Button::Awake() {
    SetTargetGraphic(_targetGraphic ? _targetGraphic.Get() : GetComponent<Graphic>());
}

void Button::Start() {
    if (!_targetGraphic)
        SetTargetGraphic(GetComponent<Graphic>());
}

void Button::OnDisable() {
    _pressed = false;
}

void Button::OnPointerDown(const PointerEventData&) {
    _pressed = IsInteractable();
}

void Button::OnPointerUp(const PointerEventData&) {
    // The click (when there is one) follows at once; the flag says this press may give it.
    _armed = _pressed;
    _pressed = false;
}

// _armed is cleared before the listeners run and even when the click is refused, so one press
// gives at most one click. Interactability is asked again because it may have changed since the
// press.
void Button::OnPointerClick(const PointerEventData&) {
    const bool armed = _armed;
    _armed = false;
    if (armed && IsActiveAndEnabled() && IsInteractable())
        OnClick.Invoke();
}

void Button::DescribeFields(FieldVisitor& f) {
    f("interactable", _interactable);
    f("targetGraphic", _targetGraphic);
    f("normalColor", _normalColor);
    f("pressedColor", _pressedColor);
    f("disabledColor", _disabledColor);
}

}  // namespace Engine
