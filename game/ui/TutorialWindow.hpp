#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Subscription.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/ui/WindowController.hpp"

namespace Ostrel::Managers {
class GameManager;
}
namespace Ostrel::Game::Player {
class PlayerMoveController;
}

namespace Ostrel::UI::Tutorial {

// The hints of the guided first level: hold down until the first touch starts the game; release when
// the first obstacle approaches while the finger is down (the run waits for the finger to lift); tap
// quickly during the race. Each handler removes itself once it has run, so each hint shows at most
// once per Init.
//
// The window's pictures must let touches through to the joystick area below: the first touch on it is
// what starts the game.
class TutorialWindow : public WindowController {
public:
    TutorialWindow() = default;
    TutorialWindow(const TutorialWindow& other) = default;

    Engine::Ref<Engine::GameObject> holdDownGroup;
    Engine::Ref<Engine::GameObject> releaseUpGroup;
    Engine::Ref<Engine::GameObject> tapQuicklyGroup;
    Engine::Ref<Engine::TouchArea> joystick;
    Engine::Ref<Game::Player::PlayerMoveController> playerMoveController;

    // Subscribes the obstacle, race and first-touch handlers.
    void Init();
    // Shows the window with the hold-down hint only.
    void ShowWindow() override;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override { HideWindow(); }

private:
    void OnPanelClick();
    void OnObstacleComing();
    void OnReleaseUp();
    void OnRaceRoadStarted();
    void OnRaceRoadEnd(float bonus);

    static void SetGroup(const Engine::Ref<Engine::GameObject>& group, bool on);

    // One list per handler. Each handler ends its own subscriptions when it runs; a handler that did
    // not run before the window was prepared again is in its list twice, and runs once for each
    // (all within the same raise) before its list is empty.
    Engine::Subscriptions _panelClick;
    Engine::Subscriptions _obstacleComing;
    Engine::Subscriptions _releaseUp;
    Engine::Subscriptions _raceRoadStarted;
    Engine::Subscriptions _raceRoadEnd;
};

}  // namespace Ostrel::UI::Tutorial
