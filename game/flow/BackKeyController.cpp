/*
 * Turns a press of the back key into at most one action. Back goes through the advert, the open
 * windows, play and the quit question in that order and stops at the first that applies. The play
 * step rests on _playing, which the game manager's events switch on and off.
 */
#include "game/flow/BackKeyController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/ui/PauseWindow.hpp"

namespace Ostrel::Managers {

namespace {
// An empty reference counts as off screen, and so does an object under an inactive parent.
bool OnScreen(const Engine::GameObject* object) {
    return object && object->IsActiveInHierarchy();
}
}  // namespace

void BackKeyController::BackStep::DescribeFields(Engine::FieldVisitor& f) {
    f("window", window);
    f("button", button);
}

void BackKeyController::DescribeFields(Engine::FieldVisitor& f) {
    f("steps", steps, Engine::MaxSize(32));
    f("pauseWindow", pauseWindow);
    f("quitWindow", quitWindow);
    f("quitWindows", quitWindows, Engine::MaxSize(8));
}

// Loading a level ends play just as a win or a loss does. Without a game manager _playing stays
// false, and the key never pauses.
void BackKeyController::Start() {
    if (GameManager* game = GameManager::Instance()) {
        _subscriptions.Add(game->StartGameEvent.Listen(this, &BackKeyController::OnPlayStarted));
        _subscriptions.Add(game->LevelLoadedEvent.Listen(this, &BackKeyController::OnPlayEnded));
        _subscriptions.Add(game->GameWinEvent.Listen(this, &BackKeyController::OnPlayEnded));
        _subscriptions.Add(game->GameOverEvent.Listen(this, &BackKeyController::OnPlayEnded));
    }
}

void BackKeyController::OnDestroy() {
    _subscriptions.Clear();
}

void BackKeyController::Update() {
    if (GetRuntime().GetInput().TakeBack())
        Back();
}

void BackKeyController::Back() {
    if (const ::Ads::AdmobController* ads = ::Ads::AdmobController::Instance(); ads && ads->IsShowing())
        return;
    for (const BackStep& step : steps) {
        if (!OnScreen(step.window.Get()))
            continue;
        Engine::Button* button = step.button.Get();
        if (button && OnScreen(&button->GetGameObject()) && button->IsInteractable())
            button->OnClick.Invoke();
        // Outside the button test on purpose: if the second step's window is up with its button
        // not interactable, a third window on screen is never reached.
        return;
    }
    if (_playing) {
        if (pauseWindow)
            pauseWindow->Pause();
        // Returns even with no pause window set, so the quit question cannot come during play.
        return;
    }
    for (const auto& window : quitWindows)
        if (OnScreen(window.Get())) {
            if (quitWindow)
                quitWindow->ShowWindow();
            return;
        }
}

}  // namespace Ostrel::Managers
