#pragma once

#include "engine/core/Subscription.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/ui/WindowController.hpp"

class LevelManager;
namespace Ostrel::Managers {
class LoadingManager;
}
namespace Ostrel::Managers::GameSettingsSystem {
class GameSettingsManager;
}

namespace Ostrel::UI::StartWindow {

// The window after every level load: the level number, the shop and no-adverts buttons, and the wait
// for the first touch on the joystick area (not a button of its own), which starts the game.
//
// The window's pictures other than its buttons must let touches through to the joystick area.
class StartWindowController : public WindowController {
public:
    StartWindowController() = default;
    StartWindowController(const StartWindowController& other) = default;

    Engine::Ref<Engine::Button> shopButton;
    Engine::Ref<Engine::Button> noAdsButton;
    Engine::Ref<Engine::RichText> levelText;
    // The shop window that the shop button opens.
    Engine::Ref<WindowController> shopWindow;
    Engine::Ref<Managers::GameSettingsSystem::GameSettingsManager> gameSettingsManager;
    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<LevelManager> levelManager;
    Engine::Ref<Engine::TouchArea> joystick;

    // Once per scene: wires the buttons, shows the window at every later level load and waits for the
    // first touch; the no-adverts button is on screen only while purchases are offered.
    void Init();
    // Shows the window with the current level and waits for the first touch.
    void ShowWindow() override;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void OnDestroy() override;

private:
    void Subscribe();
    // Attached at most once at any time, so one touch starts one game.
    void AttachPanelClick();
    void OnPanelClick();
    void OnAdsButtonClick();
    void OnShopButtonClick();

    Engine::Subscriptions _subscriptions;
    Engine::Subscriptions _panelClick;  // the joystick's first touch; at most one at any time
};

}  // namespace Ostrel::UI::StartWindow
