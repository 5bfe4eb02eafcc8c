/*
 * Starts the game on the first press after a level load. Showing the window attaches a handler to
 * the joystick area, and the press ends that handler, starts the game and hides the window. The
 * load event stays subscribed for the object's life in one list, while the pending press has a
 * list of its own, so either can be dropped without the other. Init has to run once the references
 * are filled, as it skips the empty ones.
 */
#include "game/ui/StartWindowController.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/flow/LoadingManager.hpp"

namespace Ostrel::UI::StartWindow {

using Managers::GameManager;
using Managers::AudioSystem::AudioController;


void StartWindowController::DescribeFields(Engine::FieldVisitor& f) {
    f("shopButton", shopButton);
    f("noAdsButton", noAdsButton);
    f("levelText", levelText);
    f("shopWindow", shopWindow);
    f("gameSettingsManager", gameSettingsManager);
    f("loadingManager", loadingManager);
    f("levelManager", levelManager);
    f("joystick", joystick);
}

void StartWindowController::Init() {
    Subscribe();
    // Without a settings manager purchases count as off and the button is hidden.
    if (noAdsButton)
        noAdsButton->GetGameObject().SetActive(gameSettingsManager &&
                                               gameSettingsManager->IsPurchaseEnabled());
}

void StartWindowController::Subscribe() {
    if (shopButton)
        shopButton->OnClick.AddListener(this, &StartWindowController::OnShopButtonClick);
    if (noAdsButton)
        noAdsButton->OnClick.AddListener(this, &StartWindowController::OnAdsButtonClick);
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &StartWindowController::ShowWindow));
    // The wait for a touch begins here, before any ShowWindow call, so a press right after Init
    // starts the game too.
    AttachPanelClick();
}

void StartWindowController::OnDestroy() {
    _subscriptions.Clear();
    _panelClick.Clear();
}

void StartWindowController::ShowWindow() {
    WindowController::ShowWindow();
    AttachPanelClick();
    if (levelText && levelManager)
        levelText->SetText(std::to_string(levelManager->CurrentLevel()));
}

void StartWindowController::AttachPanelClick() {
    if (!joystick)
        return;
    // Ended before the new one is made, so that the handler moves to the end of the joystick's list.
    _panelClick.Clear();
    _panelClick.Add(joystick->OnPointerDownEvent.Listen(this, &StartWindowController::OnPanelClick));
}

void StartWindowController::OnPanelClick() {
    // Ended before the game starts, so that further presses on the joystick during the run do
    // nothing here until ShowWindow attaches the handler again.
    _panelClick.Clear();
    AudioController::PlayClick();
    if (GameManager* game = GameManager::Instance())
        game->StartGame();
    HideWindow();
}

// No purchase stands behind the button yet.
void StartWindowController::OnAdsButtonClick() {
    AudioController::PlayClick();
}

// The level is loaded afresh (which shows this window again) and the shop opens over it.
void StartWindowController::OnShopButtonClick() {
    AudioController::PlayClick();
    if (loadingManager)
        loadingManager->LoadLevel();
    if (shopWindow)
        shopWindow->ShowWindow();
}

}  // namespace Ostrel::UI::StartWindow
