#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/media/ParticleEffect.hpp"

namespace Ostrel::Game::Race {

// The victory's fireworks: spark bursts and ray flashes, stopped from the scene's start until the
// victory window sets them off.
class FireworksController : public Engine::Component {
public:
    FireworksController() = default;
    FireworksController(const FireworksController& other) = default;

    std::vector<Engine::Ref<Engine::ParticleEffect>> sparks;
    std::vector<Engine::Ref<Engine::ParticleEffect>> rayFlashes;

    // Plays every effect and the fireworks sound; they stop by themselves after `durationSecond` of
    // game time, or never when it is 0.
    void ShowFireworks(float durationSecond);
    // Stops emission; particles already flying finish their lives.
    void HideFireworks();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override { HideFireworks(); }

private:
    Engine::Routine HideFireworksWithDel(float durationSecond);
};

}  // namespace Ostrel::Game::Race
