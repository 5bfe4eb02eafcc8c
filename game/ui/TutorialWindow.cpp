#include "game/ui/TutorialWindow.hpp"

#include "engine/core/Fields.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/player/PlayerMoveController.hpp"

namespace Ostrel::UI::Tutorial {

using Managers::GameManager;
using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void TutorialWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("holdDownGroup", holdDownGroup);
    f("releaseUpGroup", releaseUpGroup);
    f("tapQuicklyGroup", tapQuicklyGroup);
    f("joystick", joystick);
    f("playerMoveController", playerMoveController);
}

void TutorialWindow::SetGroup(const Engine::Ref<Engine::GameObject>& group, bool on) {
    if (group)
        group->SetActive(on);
}

void TutorialWindow::Init() {
    if (GameManager* game = GameManager::Instance()) {
        game->ObstacleComingEvent.Subscribe(this, &TutorialWindow::OnObstacleComing);
        game->RaceRoadStartedEvent.Subscribe(this, &TutorialWindow::OnRaceRoadStarted);
    }
    if (joystick)
        joystick->OnPointerDownEvent.Subscribe(this, &TutorialWindow::OnPanelClick);
}

void TutorialWindow::ShowWindow() {
    WindowController::ShowWindow();
    SetGroup(holdDownGroup, true);
    SetGroup(releaseUpGroup, false);
    SetGroup(tapQuicklyGroup, false);
}

void TutorialWindow::OnPanelClick() {
    SetGroup(holdDownGroup, false);
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    if (GameManager* game = GameManager::Instance())
        game->StartGame();
    if (joystick)
        joystick->OnPointerDownEvent.Unsubscribe(this, &TutorialWindow::OnPanelClick);
}

void TutorialWindow::OnObstacleComing() {
    if (GameManager* game = GameManager::Instance())
        game->ObstacleComingEvent.Unsubscribe(this, &TutorialWindow::OnObstacleComing);
    if (!joystick || !joystick->IsPressed())
        return;
    if (playerMoveController)
        playerMoveController->StopMove();
    SetGroup(releaseUpGroup, true);
    joystick->OnPointerUpEvent.Subscribe(this, &TutorialWindow::OnReleaseUp);
}

void TutorialWindow::OnReleaseUp() {
    if (playerMoveController)
        playerMoveController->StartMove();
    SetGroup(releaseUpGroup, false);
    if (joystick)
        joystick->OnPointerUpEvent.Unsubscribe(this, &TutorialWindow::OnReleaseUp);
}

void TutorialWindow::OnRaceRoadStarted() {
    GameManager* game = GameManager::Instance();
    if (game)
        game->RaceRoadStartedEvent.Unsubscribe(this, &TutorialWindow::OnRaceRoadStarted);
    SetGroup(tapQuicklyGroup, true);
    if (game)
        game->RaceRoadEndEvent.Subscribe(this, &TutorialWindow::OnRaceRoadEnd);
}

void TutorialWindow::OnRaceRoadEnd(float /*bonus*/) {
    if (GameManager* game = GameManager::Instance())
        game->RaceRoadEndEvent.Unsubscribe(this, &TutorialWindow::OnRaceRoadEnd);
    SetGroup(tapQuicklyGroup, false);
}

}  // namespace Ostrel::UI::Tutorial
