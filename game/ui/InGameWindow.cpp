/*
 * Turns game and score events into updates of the run's window. Start subscribes to both managers
 * and hides the window, and the start of a game shows it and fills in the level and scores. From
 * then on each event refreshes its own part, with scores and combo read back from the score
 * manager rather than carried by the event. The end of a level only hides selected parts, while
 * loading a level hides the whole window.
 */
#include "game/ui/InGameWindow.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Camera.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/economy/ComboBonusController.hpp"
#include "game/economy/CurrencyPanel.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/GameManager.hpp"

namespace Ostrel::UI::InGameWindow {

using Managers::GameManager;
using Managers::ScoreSystem::ScoreManager;

void InGameWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("comboBonusController", comboBonusController);
    f("levelText", levelText);
    f("scoreTotalText", scoreTotalText);
    f("scoreCurrentText", scoreCurrentText);
    f("fillImage", fillImage);
    f("damageImage", damageImage);
    f("damagePanelColor", damagePanelColor);
    f("hiddenUnderResults", hiddenUnderResults);
}

void InGameWindow::Awake() {
    _scoreManager = ScoreManager::Instance();
}

void InGameWindow::Start() {
    // A second try, in case the score manager did not exist yet when Awake ran. It must come
    // before Subscribe, which skips the score events when the reference is empty.
    if (!_scoreManager)
        _scoreManager = ScoreManager::Instance();
    _gameManager = GameManager::Instance();
    Subscribe();
    HideWindow();
}

void InGameWindow::OnDestroy() {
    _subscriptions.Clear();
}

void InGameWindow::Subscribe() {
    if (GameManager* game = _gameManager.Get()) {
        _subscriptions.Add(game->StartGameEvent.Listen(this, &InGameWindow::OnStartGame));
        _subscriptions.Add(game->LevelLoadedEvent.Listen(this, &InGameWindow::HideWindow));
        _subscriptions.Add(game->MainPathProgressEvent.Listen(this, &InGameWindow::OnMainPathProgress));
        _subscriptions.Add(game->HeroDamageEvent.Listen(this, &InGameWindow::OnHeroDamage));
        _subscriptions.Add(game->GameWinEvent.Listen(this, &InGameWindow::OnLevelEnd));
        _subscriptions.Add(game->GameOverEvent.Listen(this, &InGameWindow::OnLevelEnd));
    }
    if (ScoreManager* score = _scoreManager.Get()) {
        _subscriptions.Add(score->CurrentScoreUpdatedEvent.Listen(this, &InGameWindow::UpdateCurrentScore));
        _subscriptions.Add(score->TotalScoreUpdatedEvent.Listen(this, &InGameWindow::UpdateTotalScore));
        _subscriptions.Add(score->ComboUpdatedEvent.Listen(this, &InGameWindow::UpdateCombo));
    }
}

void InGameWindow::OnStartGame() {
    ShowWindow();
    // Undoes what OnLevelEnd switched off in the previous run.
    ShowResultHidden(true);
    UpdateLevelText();
    if (!_scoreManager)
        return;
    // Init gives the panels their values for the new run; changes during the run go through
    // Repaint.
    if (scoreTotalText)
        scoreTotalText->Init(_scoreManager->GetScoreTotalValue());
    if (scoreCurrentText)
        scoreCurrentText->Init(_scoreManager->GetScoreCurrentValue());
}

void InGameWindow::UpdateLevelText() {
    if (levelText && _scoreManager)
        levelText->SetText(std::to_string(_scoreManager->GetCurrentLevel()));
}

void InGameWindow::UpdateCombo() {
    if (!comboBonusController || !_scoreManager)
        return;
    const int combo = _scoreManager->GetCombo();
    // The badge is requested only from a combo of two: 1 passes false, 2 passes true.
    comboBonusController->SetBonusText(combo, combo >= 2);
}

void InGameWindow::UpdateTotalScore() {
    if (scoreTotalText && _scoreManager)
        scoreTotalText->Repaint(_scoreManager->GetScoreTotalValue());
}

void InGameWindow::UpdateCurrentScore() {
    if (scoreCurrentText && _scoreManager)
        scoreCurrentText->Repaint(_scoreManager->GetScoreCurrentValue());
}

// The value goes to the image unchanged; no scaling or clamping happens here.
void InGameWindow::OnMainPathProgress(float progress) {
    if (fillImage)
        fillImage->SetFillAmount(progress);
}

// A hit during a running flash starts it again from damagePanelColor. The view shakes with it (only
// the drawing moves; the camera stays where the game put it).
void InGameWindow::OnHeroDamage() {
    // Comes before the image check, so a window without a flash image still shakes the view.
    if (Engine::Camera* camera = GetRuntime().GetMainCamera())
        camera->Shake();
    if (!damageImage)
        return;
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    // A fade left running would keep writing its own alpha over the colour set next.
    tweens.KillTarget(*damageImage);
    damageImage->SetColor(damagePanelColor);
    // Two yoyo loops make one flash: with the default colour the alpha rises from 0 to 0.5 in 0.2
    // seconds and returns to 0 in another 0.2.
    Engine::FadeTo(tweens, *damageImage, DamageFlashAlpha, DamageFlashHalf)
        .SetLoops(2, Engine::LoopType::Yoyo);
}

// The combo badge goes too; it comes back with the next combo of two or more.
void InGameWindow::OnLevelEnd() {
    ShowResultHidden(false);
    if (comboBonusController)
        comboBonusController->GetGameObject().SetActive(false);
}

// Empty entries in the list are skipped.
void InGameWindow::ShowResultHidden(bool shown) {
    for (Engine::Ref<Engine::GameObject>& part : hiddenUnderResults)
        if (part)
            part->SetActive(shown);
}

}  // namespace Ostrel::UI::InGameWindow
