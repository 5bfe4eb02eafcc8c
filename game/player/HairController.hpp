#pragma once

#include "engine/core/Component.hpp"

namespace Engine {
class GameObject;
class ParticleEffect;
}  // namespace Engine

namespace Ostrel::Game::Player {

class HairTrigger;
class HairMissTrigger;

// One hair on the road. The lowered tool touches its shaving volume (scored, the hair hides and its
// clippings fly off when the template has them); a hair passed unshaved is reported by its miss volume
// (the combo breaks). The miss volume sits inside the visible hair, so a shaved hair can no longer
// report a miss.
class HairController : public Engine::Component {
public:
    HairController() = default;
    HairController(const HairController& other) = default;

    Engine::Ref<HairTrigger> hairTrigger;
    Engine::Ref<HairMissTrigger> hairMissTrigger;
    Engine::Ref<Engine::GameObject> disableObject;
    Engine::Ref<Engine::ParticleEffect> particle;  // optional: the cut hair flying off

    void HairTouched();
    void HairMissed();

    int GetValue() const { return _value; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    int _value = 0;
};

}  // namespace Ostrel::Game::Player
