#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::UI::ShopSystem {

// The timing of the shop's random draw (data/config/SlotsPicker.json). A draw shows stepCount jumps of
// the highlight, the first after stepDelay seconds and each next one stepAccelerationSpeed seconds
// sooner (a wait of 0 or less lasts one frame), then pingCount blinks of pingDelay seconds each.
struct SlotsPickerData {
    int stepCount = 20;
    float stepDelay = 0.3f;
    float stepAccelerationSpeed = 0.01f;
    int pingCount = 3;
    float pingDelay = 0.3f;

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses negative counts and delays (a draw must end).
    void Validate() const;
};

}  // namespace Ostrel::UI::ShopSystem
