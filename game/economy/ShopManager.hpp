#pragma once

#include "game/economy/ShopState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers::ShopSystem {

// Owns the saved list of skins bought and the skin worn.
class ShopManager : public SaveServices::StateManager<ShopState> {
public:
    ShopManager() = default;
    ShopManager(const ShopManager& other) = default;

    const ShopState* GetState() const { return State.get(); }

protected:
    void CreateNewState() override {
        State = std::make_shared<ShopState>();
        State->PurchasedSkins = {Data::Skin::RazorBlue};
        State->LastEquippedSkin = Data::Skin::RazorBlue;
    }
};

}  // namespace Ostrel::Managers::ShopSystem
