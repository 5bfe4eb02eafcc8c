#include "game/ui/LoseWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/ui/Button.hpp"
#include "game/ads/InterstitialLauncher.hpp"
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
    if (_gameManager)
        _subscriptions.Add(_gameManager->GameOverEvent.Listen(this, &WindowController::ShowWindow));
    HideWindow();
}

void LoseWindow::OnDestroy() {
    if (continueButton)
        continueButton->OnClick.RemoveListener(this, &LoseWindow::OnContinue);
    _subscriptions.Clear();
}

void LoseWindow::OnContinue() {
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    Ads::InterstitialLauncher::RequireInterstitialOnStart();
    // The restart of the current level goes to analytics here once the game has an analytics service.
    if (loadingManager)
        loadingManager->LoadLevel();
    HideWindow();
}

}  // namespace Ostrel::UI
