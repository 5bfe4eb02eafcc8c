#pragma once

#include <vector>

#include "engine/core/Routine.hpp"
#include "engine/core/Subscription.hpp"
#include "game/ui/WindowController.hpp"

namespace Engine {
class CanvasGroup;
class GameObject;
class TextLabel;
}  // namespace Engine
namespace Ostrel::Managers {
class GameManager;
class LoadingManager;
}  // namespace Ostrel::Managers
namespace Ostrel::Managers::CurrencySystem {
class CurrencyManager;
}
namespace Ostrel::Game::Race {
class FireworksController;
}

namespace Ostrel::UI::Victory {

class AdditionalRewardController;

// The window of a won level: fireworks, the coins the level earned and the extra-reward roulette. Its
// contents stay invisible and locked for showDelaySec, then fade in while already taking touches. The
// coins are read when that delay ends, so the scene sets it above the score's exchange delay (0.5 s).
// Both ways out (a claimed reward, a decline) hide the window and load the next level.
class VictoryWindowController : public WindowController {
public:
    VictoryWindowController() = default;
    VictoryWindowController(const VictoryWindowController& other) = default;

    Engine::Ref<Managers::GameManager> gameManager;
    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<Managers::CurrencySystem::CurrencyManager> currencyManager;
    Engine::Ref<Game::Race::FireworksController> fireworksController;  // may be empty
    Engine::Ref<AdditionalRewardController> additionalReward;
    Engine::Ref<Engine::TextLabel> coinCountText;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    float showDelaySec = 0.2f;
    float fireWorkDuration = 10.0f;
    // Switched off for the whole scene when the game's data turns adverts off.
    std::vector<Engine::Ref<Engine::GameObject>> adsElements;

    void ShowWindow() override;
    // Credits `collectedCount` when the next level has loaded, and loads it.
    void OnCollectReward(int collectedCount);
    void OnMissReward();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine ShowWithDelay();
    // A load ends the victory it came in: the delayed showing, the fade and the fireworks stop, and
    // the window goes.
    void OnLevelLoaded();

    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::UI::Victory
