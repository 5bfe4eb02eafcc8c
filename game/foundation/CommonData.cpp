#include "game/foundation/CommonData.hpp"

#include <spdlog/fmt/fmt.h>

namespace Ostrel::Data {

void CommonData::DescribeFields(Engine::FieldVisitor& f) {
    f("isPurchaseEnabled", isPurchaseEnabled);
    f("isAdsEnabled", isAdsEnabled);
    f("skinCost", skinCost);
    f("heroHealth", heroHealth);
}

void CommonData::Validate() const {
    if (skinCost < 0)
        throw Engine::FieldError(
            fmt::format("skinCost must not be negative (it is {}): buying would add coins", skinCost));
    if (heroHealth < 1)
        throw Engine::FieldError(fmt::format(
            "heroHealth must be at least 1 (it is {}): the player starts every attempt with it", heroHealth));
}

}  // namespace Ostrel::Data
