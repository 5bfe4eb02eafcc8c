#pragma once

#include "engine/core/Component.hpp"

namespace Ostrel::UI {

// Draws the eye to its object: shrinks it from full size to `scale` over `duration`, snaps back and
// shrinks again every `holdDuration` seconds of game time, for as long as the object is enabled. An
// enable after a disable starts again from full size.
class HoldTween : public Engine::Component {
public:
    HoldTween() = default;
    HoldTween(const HoldTween& other) = default;

    float scale = 0.5f;
    float duration = 1.0f;
    float holdDuration = 1.0f;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void OnEnable() override;

private:
    Engine::Routine Hold();
};

}  // namespace Ostrel::UI
