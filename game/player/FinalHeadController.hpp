#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"
#include "engine/media/MeshRenderer.hpp"

namespace Ostrel::Managers {
class GameManager;
}

namespace Ostrel::Game::Race {

// The head at the end of the final path: invisible from every level load, fading in from the race's end
// until the next load.
class FinalHeadController : public Engine::Component {
public:
    FinalHeadController() = default;
    FinalHeadController(const FinalHeadController& other) = default;

    // Opacity gained per second of game time.
    float fadeInSpeed = 1.2f;
    // The head model; its material's opacity is the head's.
    Engine::Ref<Engine::MeshRenderer> mat;

    // Opacity 0, colour kept.
    void OnLevelLoaded();
    // The bonus does not matter: any race end fades the head in.
    void OnRaceRoadEnd(float bonus);
    // From the opacity now to 1 at fadeInSpeed; nothing when the head is already opaque.
    void FadeIn();

    float GetAlpha() const { return mat ? mat->GetMaterialColor().a : 0.0f; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    // Also makes the head invisible: the scene's first level load may come before this subscription.
    void Start() override;
    void OnDestroy() override;

private:
    void SetAlpha(float alpha);

    Engine::Ref<Managers::GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Game::Race
