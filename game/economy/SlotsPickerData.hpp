#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::UI::ShopSystem {

// The timing of the shop's random draw (data/config/SlotsPicker.json). A draw shows stepCount jumps of
// the highlight, the first after stepDelay seconds and each next one stepAccelerationSpeed seconds
// sooner (a wait of 0 or less lasts one frame), then pingCount blinks of pingDelay seconds each.
struct SlotsPickerData {
    // The bounds Validate keeps the values in: the shop is locked for the whole draw, which lasts at
    // most MaxDrawSeconds.
    static constexpr int MaxSteps = 200;
    static constexpr int MaxPings = 20;
    static constexpr float MaxDelay = 5.0f;
    static constexpr float MaxDrawSeconds = 60.0f;

    int stepCount = 20;
    float stepDelay = 0.3f;
    float stepAccelerationSpeed = 0.01f;
    int pingCount = 3;
    float pingDelay = 0.3f;

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses negative counts and delays (a draw must end), and counts, delays and a whole draw longer
    // than the bounds above.
    void Validate() const;
    // Seconds from the start of a draw to its purchase.
    double DrawSeconds() const;
};

}  // namespace Ostrel::UI::ShopSystem
