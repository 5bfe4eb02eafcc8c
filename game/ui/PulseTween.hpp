#pragma once

#include "engine/core/Component.hpp"

namespace Ostrel::UI {

// Draws the eye to its object: from its start, it grows to `scale` over `duration` (ease in-circ) and
// back again, for ever.
class PulseTween : public Engine::Component {
public:
    PulseTween() = default;
    PulseTween(const PulseTween& other) = default;

    float scale = 2.0f;
    float duration = 1.0f;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
};

}  // namespace Ostrel::UI
