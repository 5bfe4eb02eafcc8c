#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/foundation/GameEnums.hpp"

namespace Ostrel::UI::ShopSystem {

// One slot of the shop's grid: a button with the skin's picture. Owned slots show in full colour and
// can be touched; locked ones are darkened, show the lock and cannot be touched; the worn (or, during
// a draw, the pointed-at) slot carries the highlight frame.
class SlotController : public Engine::Component {
public:
    SlotController() = default;
    SlotController(const SlotController& other) = default;

    glm::vec4 enableColor{1.0f};
    glm::vec4 lockedColor{0.35f, 0.35f, 0.4f, 1.0f};
    Engine::Ref<Engine::Image> backgroundPurchased;
    Engine::Ref<Engine::Image> backgroundPicker;
    Engine::Ref<Engine::Image> itemImg;
    // Shown on locked slots only; optional.
    Engine::Ref<Engine::GameObject> lockIcon;
    Data::Skin skin = Data::Skin::RazorBlue;

    Engine::Event<SlotController*> SlotPressedEvent;

    Data::Skin Skin() const { return skin; }
    bool IsPicked() const { return backgroundPicker && backgroundPicker->IsEnabled(); }
    bool IsLocked() const { return _locked; }

    void SetPurchasedBack();
    void SetLockedBack();
    void SetPickedBack();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;

private:
    void OnButtonClicked();
    void Paint(const glm::vec4& color);

    Engine::Ref<Engine::Button> _button;
    bool _locked = false;
};

}  // namespace Ostrel::UI::ShopSystem
