#pragma once

#include "engine/core/Subscription.hpp"
#include "game/ui/WindowController.hpp"

namespace Engine {
class Button;
}
namespace Ostrel::Managers {
class GameManager;
class LoadingManager;
}  // namespace Ostrel::Managers

namespace Ostrel::UI {

// The window of a lost level: shown at every defeat, its one button loads the same level again (the
// level number advances only on victory) and asks for an interstitial at the end of that load.
class LoseWindow : public WindowController {
public:
    LoseWindow() = default;
    LoseWindow(const LoseWindow& other) = default;

    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<Engine::Button> continueButton;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnContinue();
    void OnLevelLoaded();

    Engine::Ref<Managers::GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::UI
