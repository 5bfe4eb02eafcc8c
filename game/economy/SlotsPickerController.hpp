#pragma once

#include <vector>

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Subscription.hpp"
#include "game/economy/SlotController.hpp"
#include "game/economy/SlotsPickerData.hpp"

namespace Ostrel::Managers::ShopSystem {
class ShopManager;
}

namespace Ostrel::UI::ShopSystem {

class ShopWindow;

// The shop's grid of slots and its random draw. A purchase draws among the locked slots: the
// highlight jumps from one locked slot to another (never the same twice running), slower at first and
// then faster, while the roulette sound loops; the slot where it stops blinks and its skin is bought
// and worn. With one locked slot left the purchase happens at once.
//
// While a draw runs, touches on slots are ignored. A draw always ends with the purchase and the shop's
// buttons unlocked: when its object goes inactive (or is inactive when it starts) the draw finishes at
// once with the slot it points at.
class SlotsPickerController : public Engine::Component {
public:
    SlotsPickerController() = default;
    SlotsPickerController(const SlotsPickerController& other) = default;

    std::vector<Engine::Ref<SlotController>> slots;
    Engine::Asset<SlotsPickerData> pickerData;

    void Inject(ShopWindow* shopWindow, Managers::ShopSystem::ShopManager* shopManager);
    void Init();
    int AvailableToPurchaseSlotsCount() const { return static_cast<int>(_availableToPurchaseSlots.size()); }
    bool IsDrawing() const { return _drawing; }
    // Starts a purchase; false (and nothing bought) when no slot is locked or a draw is running.
    bool PurchaseRandomSkin(bool isAdvertisement);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void OnDisable() override;

private:
    const SlotsPickerData& Timing() const;
    void PurchaseSkin();
    Engine::Routine RollThanPurchase();
    Engine::Routine Roll();
    Engine::Routine AnimatePicking();
    SlotController* GetRandomAvailableToPurchaseSlot();
    void InitSlotsView();
    void SetAvailableToPurchaseSlot();
    void SetLockedAvailableToPurchaseSlots();
    void ResetSlotsView();
    void OnSlotPressedEvent(SlotController* slot);

    Engine::Ref<ShopWindow> _shopWindow;
    Engine::Ref<Managers::ShopSystem::ShopManager> _shopManager;
    std::vector<Engine::Ref<SlotController>> _availableToPurchaseSlots;
    int _performedSteps = 0;
    float _currentStepDelay = 0.0f;
    Engine::Ref<SlotController> _randomPickedSlot;
    Engine::Ref<SlotController> _equippedSlot;
    bool _drawing = false;
    bool _isAdvertisement = false;
    Engine::RoutineHandle _draw;
    Engine::Subscriptions _subs;
};

}  // namespace Ostrel::UI::ShopSystem
