/*
 * Keeps the coin counter in step with the balance and decides when the restart button is on
 * screen. Credits and debits both end in a repaint from the manager's current count. Events of the
 * game manager set or clear a playing flag, and the button's state is worked out from that flag
 * and the start window, or switched off outright when play ends or the start window appears. A
 * click on the button reloads the level.
 */
#include "game/ui/CommonHUD.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/CurrencyPanel.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/ui/StartWindowController.hpp"

namespace Ostrel::UI::HUD {

using Managers::GameManager;
using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void CommonHUD::DescribeFields(Engine::FieldVisitor& f) {
    f("_startWindowController", _startWindowController);
    f("currencyManager", currencyManager);
    f("loadingManager", loadingManager);
    f("currencyPanel", currencyPanel);
    f("settingsButton", settingsButton);
}

void CommonHUD::Start() {
    SettingsButtonActive(false);
    // The panel gets the present balance before the subscriptions below, which report only later
    // changes.
    if (currencyPanel && currencyManager)
        currencyPanel->Init(currencyManager->CurrencyCount());
    if (currencyManager) {
        _subscriptions.Add(currencyManager->AddCurrencyEvent.Listen(this, &CommonHUD::OnAddCurrency));
        _subscriptions.Add(
            currencyManager->DecreaseCurrencyEvent.Listen(this, &CommonHUD::OnDecreaseCurrency));
    }
    if (_startWindowController) {
        _subscriptions.Add(
            _startWindowController->WindowShowEvent.Listen(this, &CommonHUD::OnStartWindowShow));
        _subscriptions.Add(
            _startWindowController->WindowHideEvent.Listen(this, &CommonHUD::OnStartWindowHide));
    }
    if (settingsButton)
        settingsButton->OnClick.AddListener(this, &CommonHUD::OnSettingsButtonClicked);
    // Hiding the start window alone would leave the button up through the race and both end windows,
    // where a restart would cut into the race's end, the exchange or the reward.
    if (GameManager* game = GameManager::Instance()) {
        _subscriptions.Add(game->StartGameEvent.Listen(this, &CommonHUD::OnPlayStarted));
        _subscriptions.Add(game->LevelLoadedEvent.Listen(this, &CommonHUD::OnPlayEnded));
        _subscriptions.Add(game->RaceRoadStartedEvent.Listen(this, &CommonHUD::OnPlayEnded));
        _subscriptions.Add(game->GameWinEvent.Listen(this, &CommonHUD::OnPlayEnded));
        _subscriptions.Add(game->GameOverEvent.Listen(this, &CommonHUD::OnPlayEnded));
    }
}

void CommonHUD::OnDestroy() {
    _subscriptions.Clear();
    // The click listener is not held by `_subscriptions`, so it has to be removed separately.
    if (settingsButton)
        settingsButton->OnClick.RemoveListener(this, &CommonHUD::OnSettingsButtonClicked);
}

void CommonHUD::SettingsButtonActive(bool active) {
    if (settingsButton)
        settingsButton->GetGameObject().SetActive(active);
}

void CommonHUD::OnAddCurrency(int /*count*/, bool /*animate*/) {
    OnCurrencyChanged();
}
void CommonHUD::OnDecreaseCurrency(int /*count*/) {
    OnCurrencyChanged();
}

// Reads the whole balance instead of applying the event's amount, so the counter cannot drift from
// the manager's value.
void CommonHUD::OnCurrencyChanged() {
    if (currencyPanel && currencyManager)
        currencyPanel->Repaint(currencyManager->CurrencyCount());
}

void CommonHUD::OnStartWindowShow() {
    SettingsButtonActive(false);
}
void CommonHUD::OnStartWindowHide() {
    Refresh();
}

void CommonHUD::OnPlayStarted() {
    _playing = true;
    Refresh();
}

// Clearing the flag matters as much as hiding the button: otherwise the next hide of the start
// window would bring it back through Refresh.
void CommonHUD::OnPlayEnded() {
    _playing = false;
    SettingsButtonActive(false);
}

// Called from both sides because either condition can change last. If play starts while the start
// window is still up, the button stays off until a later call finds that window away.
void CommonHUD::Refresh() {
    const bool startShown = _startWindowController && _startWindowController->IsActiveWindow();
    SettingsButtonActive(_playing && !startShown);
}

void CommonHUD::OnSettingsButtonClicked() {
    // Requested before the load, so the request already stands when LoadLevel begins.
    Ads::InterstitialLauncher::RequireInterstitialOnStart();
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    if (loadingManager)
        loadingManager->LoadLevel();
}

}  // namespace Ostrel::UI::HUD
