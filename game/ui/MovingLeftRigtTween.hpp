#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"

namespace Ostrel::UI {

// Draws the eye to its object: from its start, it moves between its local position and `endValue`
// over `duration` each way (ease flash, whole units only), for ever. Both values come from the scene.
class MovingLeftRigtTween : public Engine::Component {
public:
    MovingLeftRigtTween() = default;
    MovingLeftRigtTween(const MovingLeftRigtTween& other) = default;

    glm::vec3 endValue{0.0f};
    float duration = 0.0f;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
};

}  // namespace Ostrel::UI
