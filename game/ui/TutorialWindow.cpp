/*
 * Leads the player through three hints, each tied to an event. Init subscribes to the first touch,
 * the coming obstacle and the start of the race; the handlers for lifting the finger and for the
 * end of the race are added only once their hint is up. The handlers clear their own lists, so
 * later obstacles and races bring up no hint until Init runs again.
 */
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
        _obstacleComing.Add(game->ObstacleComingEvent.Listen(this, &TutorialWindow::OnObstacleComing));
        _raceRoadStarted.Add(game->RaceRoadStartedEvent.Listen(this, &TutorialWindow::OnRaceRoadStarted));
    }
    if (joystick)
        _panelClick.Add(joystick->OnPointerDownEvent.Listen(this, &TutorialWindow::OnPanelClick));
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
    _panelClick.Clear();
}

void TutorialWindow::OnObstacleComing() {
    // Cleared before the finger is tested, so the first obstacle uses up this hint even when
    // nothing is pressed and no hint appears.
    _obstacleComing.Clear();
    // With no finger down there would be no lift to wait for, and a stopped player would stand
    // until the next press and release.
    if (!joystick || !joystick->IsPressed())
        return;
    if (playerMoveController)
        playerMoveController->StopMove();
    SetGroup(releaseUpGroup, true);
    // Listened for only from here on, so lifting the finger earlier in the run does not call
    // StartMove from this window.
    _releaseUp.Add(joystick->OnPointerUpEvent.Listen(this, &TutorialWindow::OnReleaseUp));
}

void TutorialWindow::OnReleaseUp() {
    if (playerMoveController)
        playerMoveController->StartMove();
    SetGroup(releaseUpGroup, false);
    _releaseUp.Clear();
}

void TutorialWindow::OnRaceRoadStarted() {
    _raceRoadStarted.Clear();
    SetGroup(tapQuicklyGroup, true);
    // The end is awaited only after a start, so the hint is taken down by the race that brought it
    // up.
    if (GameManager* game = GameManager::Instance())
        _raceRoadEnd.Add(game->RaceRoadEndEvent.Listen(this, &TutorialWindow::OnRaceRoadEnd));
}

void TutorialWindow::OnRaceRoadEnd(float /*bonus*/) {
    _raceRoadEnd.Clear();
    SetGroup(tapQuicklyGroup, false);
}

}  // namespace Ostrel::UI::Tutorial
