#pragma once

#include <cstdint>
#include <string>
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
    // A worn code that is no skin (damage, or a newer version's) becomes the blue razor; the shop then
    // wears an owned skin if that one is not owned. Owned codes that are no skin stay in the file as a
    // newer version's skins would, and no slot stands for them.
    void KeepInRange(std::vector<std::string>& mended) override {
        const auto code = static_cast<std::int32_t>(LastEquippedSkin);
        if (code < 0 || code >= static_cast<std::int32_t>(Engine::EnumNames<Data::Skin>::names.size())) {
            mended.push_back("field \"LastEquippedSkin\": " + std::to_string(code) +
                             " is no skin; the blue razor is worn");
            LastEquippedSkin = Data::Skin::RazorBlue;
        }
    }
};

}  // namespace Ostrel::Managers::ShopSystem
