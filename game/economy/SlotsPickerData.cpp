/*
 * Names the draw's timing fields for the field visitor and rejects values the draw cannot use,
 * throwing a FieldError at the first bad one.
 */
#include "game/economy/SlotsPickerData.hpp"

#include <spdlog/fmt/fmt.h>

#include <cmath>

namespace Ostrel::UI::ShopSystem {

void SlotsPickerData::DescribeFields(Engine::FieldVisitor& f) {
    f("stepCount", stepCount);
    f("stepDelay", stepDelay);
    f("stepAccelerationSpeed", stepAccelerationSpeed);
    f("pingCount", pingCount);
    f("pingDelay", pingDelay);
}

void SlotsPickerData::Validate() const {
    // Zero passes: a stepCount of 0 skips the jumps and a pingCount of 0 skips the blinks.
    const auto count = [](const char* name, int value) {
        if (value < 0)
            throw Engine::FieldError(
                fmt::format("{} must not be negative (it is {}): the draw would never end", name, value));
    };
    const auto seconds = [](const char* name, float value) {
        // The finite test is needed beside the sign test, because NaN < 0 is false and NaN would
        // pass as a delay.
        if (!std::isfinite(value) || value < 0.0f)
            throw Engine::FieldError(fmt::format("{} must be 0 or more seconds (it is {})", name, value));
    };
    count("stepCount", stepCount);
    count("pingCount", pingCount);
    seconds("stepDelay", stepDelay);
    seconds("stepAccelerationSpeed", stepAccelerationSpeed);
    seconds("pingDelay", pingDelay);
}

}  // namespace Ostrel::UI::ShopSystem
