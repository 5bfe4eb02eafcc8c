#pragma once

#include "engine/core/Subscription.hpp"
#include "game/ui/WindowController.hpp"

namespace Engine {
class Button;
}
namespace Ostrel::Managers {
class LoadingManager;
}
namespace Ostrel::Managers::GameSettingsSystem {
class GameSettingsManager;
}

namespace Ostrel::UI {

// The window of a paused run: game time stands still (the road, play's tweens, the race) until its
// resume button. It carries the sound and vibration switches and the privacy policy's link. Opening
// it lets go of the finger on the road, so the tool does not shave on by itself once play resumes.
class PauseWindow : public WindowController {
public:
    PauseWindow() = default;
    PauseWindow(const PauseWindow& other) = default;

    Engine::Ref<Managers::GameSettingsSystem::GameSettingsManager> gameSettingsManager;
    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<Engine::Button> resumeButton;

    // Stops game time and shows the window.
    void Pause();
    // Hides the window and lets game time go on.
    void Resume();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnResumeClick();
    void OnLoadLevel();

    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::UI
