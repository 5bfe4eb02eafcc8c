/*
 * Lists the draw's timing values as named fields and refuses those that would hold the shop too
 * long. Validate checks the values one by one and then the whole draw, which DrawSeconds adds up.
 * It throws at the first one refused.
 */
#include "game/economy/SlotsPickerData.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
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
    const auto count = [](const char* name, int value, int most) {
        if (value < 0)
            throw Engine::FieldError(
                fmt::format("{} must not be negative (it is {}): the draw would never end", name, value));
        if (value > most)
            throw Engine::FieldError(fmt::format("{} must be at most {} (it is {})", name, most, value));
    };
    const auto seconds = [](const char* name, float value) {
        // NaN passes both comparisons, so only the isfinite test catches it.
        if (!std::isfinite(value) || value < 0.0f || value > MaxDelay)
            throw Engine::FieldError(
                fmt::format("{} must be from 0 to {} seconds (it is {})", name, MaxDelay, value));
    };
    count("stepCount", stepCount, MaxSteps);
    count("pingCount", pingCount, MaxPings);
    seconds("stepDelay", stepDelay);
    seconds("stepAccelerationSpeed", stepAccelerationSpeed);
    seconds("pingDelay", pingDelay);
    // Comes last, because the sum needs values already known to be in range. Values that pass one
    // by one can still add up to too much: 200 jumps of 5 seconds without acceleration make 1000.
    if (DrawSeconds() > MaxDrawSeconds)
        throw Engine::FieldError(
            fmt::format("stepCount, stepDelay, stepAccelerationSpeed, pingCount and pingDelay make a draw of "
                        "{:.1f} seconds, "
                        "more than {}: the shop is locked while it runs",
                        DrawSeconds(), MaxDrawSeconds));
}

// With the defaults the jumps take 20 * 0.3 - 190 * 0.01 = 4.1 seconds and the blinks 3 * 0.3 =
// 0.9, about 5 in all.
double SlotsPickerData::DrawSeconds() const {
    // The wait before jump k is stepDelay - (k - 1) * stepAccelerationSpeed; one of 0 or less lasts a
    // frame, counted here as nothing.
    double total = 0.0;
    for (int k = 0; k < stepCount; ++k)
        total +=
            std::max(0.0, static_cast<double>(stepDelay) - k * static_cast<double>(stepAccelerationSpeed));
    return total + static_cast<double>(pingCount) * pingDelay;
}

}  // namespace Ostrel::UI::ShopSystem
