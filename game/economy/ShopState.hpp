#pragma once

#include <vector>

#include "game/foundation/GameEnums.hpp"
#include "game/foundation/IState.hpp"

namespace Ostrel::Managers::ShopSystem {

// The owned skins and the one worn. A new player owns and wears the blue razor.
class ShopState : public SaveServices::IState {
public:
    std::vector<Data::Skin> PurchasedSkins{Data::Skin::RazorBlue};
    Data::Skin LastEquippedSkin = Data::Skin::RazorBlue;
    void DescribeFields(Engine::FieldVisitor& f) override {
        f("PurchasedSkins", PurchasedSkins);
        f("LastEquippedSkin", LastEquippedSkin);
    }
};

}  // namespace Ostrel::Managers::ShopSystem
