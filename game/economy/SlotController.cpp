/*
 * Switches one shop slot between its looks and passes its button's clicks on through
 * SlotPressedEvent, with the slot itself as the argument. SetPurchasedBack and SetLockedBack each
 * set the lock flag, touch, colour, frame and lock icon, so either can follow any state.
 * SetPickedBack only adds the frame and touch on top of the look that came before.
 */
#include "game/economy/SlotController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"

namespace Ostrel::UI::ShopSystem {

void SlotController::DescribeFields(Engine::FieldVisitor& f) {
    f("enableColor", enableColor);
    f("lockedColor", lockedColor);
    f("backgroundPurchased", backgroundPurchased);
    f("backgroundPicker", backgroundPicker);
    f("itemImg", itemImg);
    f("lockIcon", lockIcon);
    f("skin", skin);
}

void SlotController::Awake() {
    // Later uses test _button, so a slot without a button still changes its look but reports no
    // presses.
    _button = GetComponent<Engine::Button>();
    if (_button)
        _button->OnClick.AddListener(this, &SlotController::OnButtonClicked);
}

void SlotController::OnButtonClicked() {
    SlotPressedEvent.Invoke(this);
}

void SlotController::Paint(const glm::vec4& color) {
    if (backgroundPurchased)
        backgroundPurchased->SetColor(color);
    if (itemImg)
        itemImg->SetColor(color);
}

void SlotController::SetPurchasedBack() {
    _locked = false;
    if (_button)
        _button->SetInteractable(true);
    Paint(enableColor);
    if (backgroundPicker)
        backgroundPicker->SetEnabled(false);
    if (lockIcon)
        lockIcon->SetActive(false);
}

void SlotController::SetLockedBack() {
    _locked = true;
    if (_button)
        _button->SetInteractable(false);
    Paint(lockedColor);
    if (backgroundPicker)
        backgroundPicker->SetEnabled(false);
    if (lockIcon)
        lockIcon->SetActive(true);
}

// The look of the button is touchable, but a locked slot stays locked: the picker ignores it.
void SlotController::SetPickedBack() {
    // Neither _locked nor the colours change here, so a locked slot stays dark under the frame.
    if (_button)
        _button->SetInteractable(true);
    if (backgroundPicker)
        backgroundPicker->SetEnabled(true);
}

}  // namespace Ostrel::UI::ShopSystem
