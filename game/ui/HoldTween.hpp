#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/tween/Tween.hpp"

namespace Ostrel::UI {

// Draws the eye to its object: shrinks it from full size to `scale` over `duration`, snaps back and
// shrinks again every `holdDuration` seconds of game time, for as long as the component is enabled
// on an active object. Disabled (the component or its object), it stops at once and stands at full
// size; an enable after a disable starts again from full size.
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
    void OnDisable() override;

private:
    Engine::Routine Hold();

    Engine::RoutineHandle _hold;
    Engine::Tween _shrink;
};

}  // namespace Ostrel::UI
