/*
 * Names the fields of the global data record and sets the limits their values must keep, each with
 * the reason that goes into its message.
 */
#include "game/foundation/CommonData.hpp"

#include <spdlog/fmt/fmt.h>

#include "game/foundation/DataRanges.hpp"

namespace Ostrel::Data {

void CommonData::DescribeFields(Engine::FieldVisitor& f) {
    f("isPurchaseEnabled", isPurchaseEnabled);
    f("isAdsEnabled", isAdsEnabled);
    f("skinCost", skinCost);
    f("heroHealth", heroHealth);
    f("skinCostStep", skinCostStep);
    f("hitGraceSeconds", hitGraceSeconds);
}

void CommonData::Validate() const {
    if (skinCost < 0)
        throw Engine::FieldError(
            fmt::format("skinCost must not be negative (it is {}): buying would add coins", skinCost));
    // GameManager::HeroDamage declares defeat at 0 or below, so a start at 1 is the least that
    // leaves the hero a life to lose.
    if (heroHealth < 1)
        throw Engine::FieldError(fmt::format(
            "heroHealth must be at least 1 (it is {}): the player starts every attempt with it", heroHealth));
    RequireAtMost("skinCost", skinCost, 1000000000, "no player could save so many coins");
    RequireAtMost("heroHealth", heroHealth, 100, "a level is lost only after this many hits");
    // With a cost of 100 and a step of -10, the price after three purchases would be 70.
    RequireAtLeast("skinCostStep", skinCostStep, 0, "a skin would cost less the more the player owns");
    RequireAtMost("skinCostStep", skinCostStep, 100000000, "no player could save for the last skins");
    // 0 is allowed and turns the grace off, as HeroDamage applies it only above 0.
    RequireAtLeast("hitGraceSeconds", hitGraceSeconds, 0.0f, "a grace cannot end before the hit");
    RequireAtMost("hitGraceSeconds", hitGraceSeconds, 5.0f,
                  "longer than the gap between obstacles, the player could not lose a level");
}

}  // namespace Ostrel::Data
