#pragma once

#include "engine/core/GameObject.hpp"

namespace Ostrel::Game::Player {

// The camera: after each frame's movement it eases towards a place behind, beside and above its
// target and turns to look at it, all on game time.
class SmoothFollow : public Engine::Component {
public:
    SmoothFollow() = default;
    SmoothFollow(const SmoothFollow& other) = default;

    Engine::Ref<Engine::GameObject> target;
    float distance = 13.0f;
    float horizontal = 7.0f;
    float height = 7.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    float lookAtSpeed = 1.0f;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void LateUpdate() override;
};

// Linear interpolation by a fraction clamped to [0, 1], and its form for angles in degrees that goes
// the shorter way round.
float Lerp(float a, float b, float t);
float LerpAngle(float a, float b, float t);

}  // namespace Ostrel::Game::Player
