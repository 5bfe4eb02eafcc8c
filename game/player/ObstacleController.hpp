#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/Animator.hpp"

namespace Engine {
class GameObject;
class ParticleEffect;
}  // namespace Engine

namespace Ostrel::Game::Player {

class ObstacleTrigger;
class ObstacleComingTrigger;

// One obstacle on the road (acne, a mole, a torus). Touching it breaks the combo and costs one point
// of health; the volume before it announces it (the tutorial waits for that).
class ObstacleController : public Engine::Component {
public:
    ObstacleController() = default;
    ObstacleController(const ObstacleController& other) = default;

    static constexpr int Break = Engine::Animator::StringToHash("Break");

    Engine::Ref<ObstacleTrigger> trigger;
    Engine::Ref<ObstacleComingTrigger> comingTrigger;
    Engine::Ref<Engine::ParticleEffect> particle;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::GameObject> disableObject;

    void OnTouched();
    void OnObstacleComing();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;

private:
    int _value = 0;
};

}  // namespace Ostrel::Game::Player
