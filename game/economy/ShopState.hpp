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
    // Codes that are no skin (a newer version's, or damage) are dropped; a worn one becomes the blue
    // razor, which every player owns from the start.
    void KeepInRange(std::vector<std::string>& mended) override {
        const auto isSkin = [](Data::Skin s) {
            const auto code = static_cast<std::int32_t>(s);
            return code >= 0 && code < static_cast<std::int32_t>(Engine::EnumNames<Data::Skin>::names.size());
        };
        for (std::size_t i = 0; i < PurchasedSkins.size();) {
            if (isSkin(PurchasedSkins[i])) {
                ++i;
                continue;
            }
            mended.push_back("field \"PurchasedSkins\": " +
                             std::to_string(static_cast<std::int32_t>(PurchasedSkins[i])) +
                             " is no skin; it is left out");
            PurchasedSkins.erase(PurchasedSkins.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!isSkin(LastEquippedSkin)) {
            mended.push_back("field \"LastEquippedSkin\": " +
                             std::to_string(static_cast<std::int32_t>(LastEquippedSkin)) +
                             " is no skin; the blue razor is worn");
            LastEquippedSkin = Data::Skin::RazorBlue;
        }
    }
};

}  // namespace Ostrel::Managers::ShopSystem
