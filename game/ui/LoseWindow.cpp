/*
 * Shows a window when the game is lost and reloads the level when its button is clicked. Awake
 * connects the button and the game events and then hides the window, which stays away until a
 * defeat. It is hidden again by the level-loaded event or, failing that, at the end of the click
 * handler.
 */
#include "game/ui/LoseWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/ui/Button.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/analytics/OstrelFirebaseAnalytics.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"

namespace Ostrel::UI {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void LoseWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("continueButton", continueButton);
}

void LoseWindow::Awake() {
    if (continueButton)
        continueButton->OnClick.AddListener(this, &LoseWindow::OnContinue);
    _gameManager = Managers::GameManager::Instance();
    // Subscribed here rather than on showing, because this event is what brings the hidden window
    // up.
    if (_gameManager)
        _subscriptions.Add(_gameManager->GameOverEvent.Listen(this, &WindowController::ShowWindow));
    if (_gameManager)
        _subscriptions.Add(_gameManager->LevelLoadedEvent.Listen(this, &LoseWindow::OnLevelLoaded));
    HideWindow();
}

void LoseWindow::OnDestroy() {
    if (continueButton)
        continueButton->OnClick.RemoveListener(this, &LoseWindow::OnContinue);
    _subscriptions.Clear();
}

// Whatever started the load, the defeat it came in is over.
void LoseWindow::OnLevelLoaded() {
    // Level loads also happen with no defeat on screen; those leave the window alone.
    if (IsActiveWindow())
        HideWindow();
}

void LoseWindow::OnContinue() {
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    Ads::InterstitialLauncher::RequireInterstitialOnStart();
    // Logged before the load starts, while the manager still gives the level that was lost.
    if (auto* analytics = Analytics::OstrelFirebaseAnalytics::Instance())
        if (Managers::GameManager* game = Managers::GameManager::Instance())
            analytics->SendLogRestartLevel(game->GetCurrentLevel());
    if (loadingManager)
        loadingManager->LoadLevel();
    // The load has hidden the window already, unless there is no loading manager.
    if (IsActiveWindow())
        HideWindow();
}

}  // namespace Ostrel::UI
