#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Subscription.hpp"

namespace Ostrel::Game::Player {

// The camera: after each frame's movement it eases towards a place behind, beside and above its
// target and turns to look at it, all on game time. From the race's end to the next level load it
// keeps `finishHorizontal` beside the target instead of `horizontal`, so that it swings in behind the
// tool and the final path and the head it runs to lie ahead in view.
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
    float finishHorizontal = 7.0f;

    // Whether the race has ended since the last level load.
    bool IsAtFinish() const { return _atFinish; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    bool _atFinish = false;
    Engine::Subscriptions _subscriptions;
};

// Linear interpolation by a fraction clamped to [0, 1], and its form for angles in degrees that goes
// the shorter way round.
float Lerp(float a, float b, float t);
float LerpAngle(float a, float b, float t);

}  // namespace Ostrel::Game::Player
