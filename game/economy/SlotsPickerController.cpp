/*
 * Paints the shop's slots from the shop's record and runs the random purchase as a chain of
 * routines. Inject must come before Init, because the painting asks the shop manager which skins
 * are owned and worn. PurchaseRandomSkin repaints, then either buys at once or starts
 * RollThanPurchase, which awaits Roll and then AnimatePicking; each way ends in PurchaseSkin.
 * _drawing is set for the time between, and _randomPickedSlot holds the choice, so that a draw can
 * also be finished from outside the routine.
 */
#include "game/economy/SlotsPickerController.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/VibrationManager.hpp"
#include "game/ui/ShopWindow.hpp"

namespace Ostrel::UI::ShopSystem {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;
using Managers::VibrationSystem::VibrationManager;

void SlotsPickerController::DescribeFields(Engine::FieldVisitor& f) {
    f("slots", slots, Engine::MaxSize(64));
    f("pickerData", pickerData);
}

// Without an asset the draw runs on the defaults of SlotsPickerData, so callers need not test
// pickerData.
const SlotsPickerData& SlotsPickerController::Timing() const {
    static const SlotsPickerData defaults;
    return pickerData ? *pickerData : defaults;
}

// Fills the list of locked slots at once, so that their count is right before Init; the slots keep
// their look until then.
void SlotsPickerController::Inject(ShopWindow* shopWindow, Managers::ShopSystem::ShopManager* shopManager) {
    _shopWindow = shopWindow;
    _shopManager = shopManager;
    SetAvailableToPurchaseSlot();
}

void SlotsPickerController::Init() {
    InitSlotsView();
    // Without the clearing, a second Init would make each press reach OnSlotPressedEvent twice.
    _subs.Clear();
    for (const Engine::Ref<SlotController>& slot : slots)
        if (slot)
            _subs.Add(slot->SlotPressedEvent.Listen(this, &SlotsPickerController::OnSlotPressedEvent));
}

// The order matters: the reset paints each slot as owned, the list is rebuilt from the shop, and
// the listed slots are then painted locked over that. Locking first would be undone by the reset.
void SlotsPickerController::InitSlotsView() {
    ResetSlotsView();
    SetAvailableToPurchaseSlot();
    SetLockedAvailableToPurchaseSlots();
}

// Every redraw wears the worn skin again (saved and announced), so the views that follow EquipEvent
// catch up with the grid. A worn skin without a slot leaves no slot highlighted.
void SlotsPickerController::ResetSlotsView() {
    const Data::Skin worn = _shopManager ? _shopManager->GetEquippedSkin() : Data::Skin::RazorBlue;
    _equippedSlot = nullptr;
    for (const Engine::Ref<SlotController>& slot : slots) {
        if (!slot)
            continue;
        slot->SetPurchasedBack();
        // The first slot with the worn skin gets the highlight; a second one for the same skin
        // stays plain. With no shop manager no slot is highlighted, and none is locked, as that
        // list is then empty too.
        if (!_equippedSlot && _shopManager && slot->Skin() == worn) {
            _equippedSlot = slot.Get();
            slot->SetPickedBack();
            _shopManager->EquipSkin(worn);
        }
    }
}

void SlotsPickerController::SetAvailableToPurchaseSlot() {
    _availableToPurchaseSlots.clear();
    for (const Engine::Ref<SlotController>& slot : slots)
        if (slot && _shopManager && !_shopManager->IsPurchased(slot->Skin()))
            _availableToPurchaseSlots.push_back(slot);
}

void SlotsPickerController::SetLockedAvailableToPurchaseSlots() {
    for (const Engine::Ref<SlotController>& slot : _availableToPurchaseSlots)
        if (slot)
            slot->SetLockedBack();
}

void SlotsPickerController::OnSlotPressedEvent(SlotController* slot) {
    if (_drawing || !slot || !_shopManager || slot->IsLocked())
        return;
    // The shop decides first: a refusal leaves the highlight where it was.
    if (!_shopManager->EquipSkin(slot->Skin()))
        return;
    // Clearing comes before highlighting, so that a press on the slot already worn still ends with
    // the highlight on it.
    if (_equippedSlot)
        _equippedSlot->SetPurchasedBack();
    _equippedSlot = slot;
    slot->SetPickedBack();
}

bool SlotsPickerController::PurchaseRandomSkin(bool isAdvertisement) {
    if (_drawing)
        return false;
    // Ownership may have changed since the last painting, so the list is rebuilt before a slot is
    // drawn from it.
    InitSlotsView();
    if (_availableToPurchaseSlots.empty()) {
        Engine::Log::Warning("SHOP: every skin is owned; nothing to draw");
        if (_shopWindow)
            _shopWindow->UIElementsInteractable(true);
        return false;
    }
    _isAdvertisement = isAdvertisement;
    _drawing = true;
    _performedSteps = 0;
    _currentStepDelay = Timing().stepDelay;
    // The worn slot gives up the highlight to the drawn one; the repaint in PurchaseSkin puts it
    // on whichever skin is worn by then.
    if (_equippedSlot)
        _equippedSlot->SetPurchasedBack();
    if (_availableToPurchaseSlots.size() == 1) {
        _randomPickedSlot = _availableToPurchaseSlots.front();
        PurchaseSkin();
        return true;
    }
    // Forgets the last draw's slot, so that the check below picks a new one if the routine never
    // got as far as Roll.
    _randomPickedSlot = nullptr;
    if (IsActiveAndEnabled())
        _draw = StartRoutine(RollThanPurchase());
    // Refused or already over: the draw ends now.
    if (_drawing && !GetRuntime().GetRoutines().IsRunning(_draw)) {
        if (!_randomPickedSlot)
            _randomPickedSlot = GetRandomAvailableToPurchaseSlot();
        PurchaseSkin();
    }
    return true;
}

// An inactive picker has no routines: what is left of the draw is skipped and the purchase made.
void SlotsPickerController::OnDisable() {
    if (!_drawing)
        return;
    // Stopped before the purchase, or the routine could resume and reach PurchaseSkin a second
    // time.
    if (_draw)
        StopRoutine(_draw);
    if (!_randomPickedSlot)
        _randomPickedSlot = GetRandomAvailableToPurchaseSlot();
    PurchaseSkin();
}

// The loop sounds only while the highlight jumps and ends before the blinks.
Engine::Routine SlotsPickerController::RollThanPurchase() {
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySoundLoop(UISounds::RouletteLoop);
    co_await Roll();
    if (AudioController* audio = AudioController::Instance())
        audio->StopSound();
    co_await AnimatePicking();
    PurchaseSkin();
}

Engine::Routine SlotsPickerController::Roll() {
    // This pick is not highlighted yet. It gives OnDisable a slot to buy before the first jump,
    // and that jump then moves away from it.
    _randomPickedSlot = GetRandomAvailableToPurchaseSlot();
    // At least, not equal: the data refuses negative counts, and code must not loop on them either.
    while (_performedSteps < Timing().stepCount) {
        // With the default data the waits shrink from 0.3 to 0.11 seconds over the 20 jumps. Once
        // a wait has run out, the frame's pause still lets each jump be seen.
        if (_currentStepDelay > 0.0f)
            co_await Engine::WaitForSeconds(_currentStepDelay);
        else
            co_await Engine::NextFrame();
        if (_randomPickedSlot)
            _randomPickedSlot->SetLockedBack();
        _randomPickedSlot = GetRandomAvailableToPurchaseSlot();
        if (_randomPickedSlot)
            _randomPickedSlot->SetPickedBack();
        if (VibrationManager* vibration = VibrationManager::Instance())
            vibration->TriggerSelection();
        ++_performedSteps;
        _currentStepDelay -= Timing().stepAccelerationSpeed;
    }
}

// With a pingDelay of 0.3 each half lasts 0.15 seconds, and three blinks take 0.9.
Engine::Routine SlotsPickerController::AnimatePicking() {
    const float half = Timing().pingDelay * 0.5f;
    for (int i = 0; i < Timing().pingCount; ++i) {
        co_await Engine::WaitForSeconds(half);
        if (_randomPickedSlot)
            _randomPickedSlot->SetPickedBack();
        co_await Engine::WaitForSeconds(half);
        if (_randomPickedSlot)
            _randomPickedSlot->SetPurchasedBack();
    }
}

SlotController* SlotsPickerController::GetRandomAvailableToPurchaseSlot() {
    const int n = AvailableToPurchaseSlotsCount();
    if (n == 0)
        return nullptr;
    // The upper end is exclusive, as n is one past the last index. A repeat moves to a neighbour:
    // of 3 slots, 0 becomes 1, 1 becomes 2, and 2, having none after it, goes back to 1.
    int i = GetRuntime().GetRandom().Range(0, n);
    if (n > 1 && _availableToPurchaseSlots[static_cast<std::size_t>(i)].Get() == _randomPickedSlot.Get())
        i = i < n - 1 ? i + 1 : i - 1;
    return _availableToPurchaseSlots[static_cast<std::size_t>(i)].Get();
}

void SlotsPickerController::PurchaseSkin() {
    // Cleared before the purchase, so that an OnDisable set off from here on finds no draw and
    // does not buy again.
    _drawing = false;
    _draw = {};
    if (_randomPickedSlot && _shopManager) {
        const Data::Skin skin = _randomPickedSlot->Skin();
        // The shop checks again and can refuse, for example when the balance is below the price;
        // the repaint below then shows the slot locked.
        const bool bought =
            _isAdvertisement ? _shopManager->AdPurchaseSkin(skin) : _shopManager->BuyPurchaseSkin(skin);
        if (bought)
            if (VibrationManager* vibration = VibrationManager::Instance())
                vibration->TriggerSuccess();
    }
    InitSlotsView();
    if (_shopWindow)
        _shopWindow->UIElementsInteractable(true);
    if (AudioController* audio = AudioController::Instance()) {
        // Needed here too, because a draw cut short by OnDisable never gets to the stop in
        // RollThanPurchase.
        audio->StopSound();
        audio->PlaySound(UISounds::BuySkin);
    }
}

}  // namespace Ostrel::UI::ShopSystem
