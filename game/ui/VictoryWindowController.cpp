/*
 * Plays the sequence after a win. The win event shows the window with its contents transparent and
 * locked, then a routine waits, fills in the coins, starts the roulette and fades the contents in.
 * A level load can come at any point of this, so its handler cancels the routine and the fade
 * before it hides the window. The claim and the decline both end in a level load.
 */
#include "game/ui/VictoryWindowController.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/FireworksController.hpp"
#include "game/ui/AdditionalRewardController.hpp"

namespace Ostrel::UI::Victory {

namespace {
constexpr float kFadeInSeconds = 0.5f;

// A missing data manager or missing common data counts as adverts off.
bool AdsEnabled() {
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    return common && common->isAdsEnabled;
}
}  // namespace

void VictoryWindowController::DescribeFields(Engine::FieldVisitor& f) {
    f("gameManager", gameManager);
    f("loadingManager", loadingManager);
    f("currencyManager", currencyManager);
    f("fireworksController", fireworksController);
    f("additionalReward", additionalReward);
    f("coinCountText", coinCountText);
    f("canvasGroup", canvasGroup);
    f("showDelaySec", showDelaySec, Engine::Range(0.0f, 30.0f));
    f("fireWorkDuration", fireWorkDuration, Engine::Range(0.0f, 60.0f));
    f("adsElements", adsElements, Engine::MaxSize(64));
}

void VictoryWindowController::Awake() {
    HideWindow();
    // Registered through the base's member, but ShowWindow is virtual, so the event reaches this
    // class's override with its fireworks and delay.
    if (gameManager)
        _subscriptions.Add(gameManager->GameWinEvent.Listen(this, &WindowController::ShowWindow));
    if (gameManager)
        _subscriptions.Add(
            gameManager->LevelLoadedEvent.Listen(this, &VictoryWindowController::OnLevelLoaded));
    if (!AdsEnabled())
        for (auto& element : adsElements)
            if (element)
                element->SetActive(false);
}

void VictoryWindowController::OnDestroy() {
    _subscriptions.Clear();
}

void VictoryWindowController::ShowWindow() {
    if (fireworksController)
        fireworksController->ShowFireworks(fireWorkDuration);
    WindowController::ShowWindow();
    if (canvasGroup) {
        // A fade still running from the last showing would lift the contents out of their delay.
        Engine::TweenManager::Of(GetRuntime()).KillTarget(*canvasGroup);
        canvasGroup->SetAlpha(0.0f);
        canvasGroup->SetInteractable(false);
    }
    StartRoutine(ShowWithDelay());
}

void VictoryWindowController::OnLevelLoaded() {
    // Ends a ShowWithDelay that is still waiting; otherwise it would turn the roulette and unlock
    // the contents after the window has gone.
    StopAllRoutines();
    if (canvasGroup)
        Engine::TweenManager::Of(GetRuntime()).KillTarget(*canvasGroup);
    if (fireworksController) {
        // Their routines stop first, so that none still running can act on the fireworks after
        // they are hidden.
        fireworksController->StopAllRoutines();
        fireworksController->HideFireworks();
    }
    // HideWindow doesn't test the state itself, so this check keeps a load with no victory on
    // screen from raising WindowHideEvent.
    if (IsActiveWindow())
        HideWindow();
}

Engine::Routine VictoryWindowController::ShowWithDelay() {
    co_await Engine::WaitForSeconds(showDelaySec);
    const int collected = currencyManager ? currencyManager->GetLastCollectedCount() : 0;
    if (coinCountText)
        coinCountText->SetText(std::to_string(collected));
    if (additionalReward) {
        // The roulette gets the same count that the text shows; without a currency manager both
        // are 0.
        additionalReward->TurnRoulette(collected);
        additionalReward->HideMissButton();
    }
    if (canvasGroup) {
        // With the default delay of 0.2 s and this fade of 0.5 s, the contents are fully opaque
        // about 0.7 s after the window came up.
        Engine::FadeTo(Engine::TweenManager::Of(GetRuntime()), *canvasGroup, 1.0f, kFadeInSeconds);
        canvasGroup->SetInteractable(true);
    }
}

void VictoryWindowController::OnCollectReward(int collectedCount) {
    // Handed over before LoadLevel, so that the count is already in place when that load finishes.
    if (currencyManager)
        currencyManager->SetCurrencyCountAfterLoad(collectedCount);
    HideWindow();
    if (loadingManager)
        loadingManager->LoadLevel();
}

void VictoryWindowController::OnMissReward() {
    HideWindow();
    if (loadingManager)
        loadingManager->LoadLevel();
}

}  // namespace Ostrel::UI::Victory
