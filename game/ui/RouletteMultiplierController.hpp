#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Ostrel::UI::Victory::AdditionalReward {

// One cell of the victory roulette: the multiplier it offers while the picker lies over it. The cell's
// object carries a 2D trigger that the picker touches.
class RouletteMultiplierController : public Engine::Component {
public:
    RouletteMultiplierController() = default;
    RouletteMultiplierController(const RouletteMultiplierController& other) = default;

    int multiplier = 1;

    void DescribeFields(Engine::FieldVisitor& f) override {
        f("multiplier", multiplier, Engine::Range(1, 100));
    }
};

}  // namespace Ostrel::UI::Victory::AdditionalReward
