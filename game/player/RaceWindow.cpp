/*
 * Runs a tug of war on one bar: taps push its fill up and FixedUpdate pulls it down while the
 * window is active. The fill lives in the bar image itself, read through GetBonusValue and written
 * through SetFill, with no second copy here. Game events open the window at the race's start and
 * close it on a level load.
 */
#include "game/player/RaceWindow.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/foundation/DataManager.hpp"

namespace Ostrel::Game::Race {

using Managers::GameManager;

void RaceWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("tapButton", tapButton);
    f("tapArea", tapArea);
    f("progressBarFill", progressBarFill);
    f("tapPower", tapPower, Engine::Range(0.0f, 1.0f));
    f("tapResist", tapResist, Engine::Range(0.0f, 1.0f));
}

void RaceWindow::Start() {
    _gameManager = GameManager::Instance();
    if (_gameManager)
        _subscriptions.Add(_gameManager->RaceRoadStartedEvent.Listen(this, &RaceWindow::ShowWindow));
    if (_gameManager)
        _subscriptions.Add(_gameManager->LevelLoadedEvent.Listen(this, &RaceWindow::OnLevelLoaded));
    if (const Data::DataManager* data = Data::DataManager::Instance())
        if (const Data::RoadConfig* road = data->GetRoadConfig()) {
            // Overwrites the values set in the scene; without a road configuration those stay.
            tapPower = road->GetTapPower();
            tapResist = road->GetTapResist();
        }
    if (tapButton)
        tapButton->OnClick.AddListener(this, &RaceWindow::OnTapButton);
    if (tapArea)
        _subscriptions.Add(tapArea->OnPointerDownEvent.Listen(this, &RaceWindow::OnTapArea));
    HideWindow();
}

void RaceWindow::OnDestroy() {
    _subscriptions.Clear();
    // The button's listener is not held in _subscriptions, so it has to be removed by hand.
    if (tapButton)
        tapButton->OnClick.RemoveListener(this, &RaceWindow::OnTapButton);
}

void RaceWindow::ShowWindow() {
    WindowController::ShowWindow();
    SetFill(0.0f);
}

void RaceWindow::OnLevelLoaded() {
    if (IsActiveWindow())
        HideWindow();
}

void RaceWindow::OnTapButton() {
    // What goes over the top is lost: with a tapPower of 0.1, a fill of 0.95 becomes 1.
    SetFill(GetBonusValue() + tapPower);
    if (auto* audio = Managers::AudioSystem::AudioController::Instance())
        audio->PlaySound(Managers::AudioSystem::UISounds::RaceTap);
}

// The joystick area stays subscribed while the window is hidden; only touches of the race count.
void RaceWindow::OnTapArea() {
    if (IsActiveWindow())
        OnTapButton();
}

void RaceWindow::FixedUpdate() {
    if (!IsActiveWindow())
        return;
    const float timeScale = GetRuntime().GetTime().TimeScale();
    // A stopped clock would make the division below infinite and empty the bar at once.
    if (timeScale <= 0.0f)
        return;
    // With a tapResist of 0.005 a step takes 0.005 at normal speed and 0.025 at a time scale of
    // 0.2.
    SetFill(GetBonusValue() - tapResist / timeScale);
}

void RaceWindow::SetFill(float fill) {
    if (progressBarFill)
        progressBarFill->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

}  // namespace Ostrel::Game::Race
