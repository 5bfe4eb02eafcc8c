/*
 * Drives the display of a run from the events of the game and score managers. Start subscribes and
 * hides the window, the start event shows it and resets its parts, and a level load hides it
 * again. In between, score, progress and damage events repaint their own parts, while Update alone
 * times the stop hint. _shownLives links the life display with the hit effect: comparing its old
 * and new values tells which pictures have just been lost.
 */
#include "game/ui/InGameWindow.hpp"

#include <algorithm>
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
#include "game/foundation/CommonData.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/PlayerMoveController.hpp"

namespace Ostrel::UI::InGameWindow {

using Game::Player::PathMoveState;
using Game::Player::PlayerMoveController;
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
    f("lifeImages", lifeImages, Engine::MaxSize(16));
    f("lifeLostColor", lifeLostColor);
    f("currentScoreObject", currentScoreObject);
    f("player", player);
    f("stopHint", stopHint);
    f("stopHintDelay", stopHintDelay, Engine::Range(0.0f, 60.0f));
}

void InGameWindow::Awake() {
    _scoreManager = ScoreManager::Instance();
    // The colours must be read before ShowLives first tints a picture, or a lost colour could be
    // taken for the full one. An empty entry adds white, which keeps the indexes in step with
    // lifeImages.
    _lifeColors.clear();
    for (const Engine::Ref<Engine::Image>& life : lifeImages)
        _lifeColors.push_back(life ? life->GetColor() : glm::vec4(1.0f));
}

void InGameWindow::Start() {
    // A second try, for a score manager that was not there yet during Awake. Subscribe needs the
    // result, so both lookups come before it.
    if (!_scoreManager)
        _scoreManager = ScoreManager::Instance();
    _gameManager = GameManager::Instance();
    Subscribe();
    HideWindow();
}

void InGameWindow::OnDestroy() {
    _subscriptions.Clear();
}

// Each manager is optional: without one, its group of events is skipped and the parts it feeds are
// not updated by events.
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
    ShowResultHidden(true);
    UpdateLevelText();
    // Every run starts with full health; the game fills it up only after this event has gone out.
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    // Without the common data, every picture is shown full.
    ShowLives(common ? common->heroHealth : static_cast<int>(lifeImages.size()));
    ShowStopHint(false);
    _stoppedFor = 0.0f;
    if (!_scoreManager)
        return;
    if (scoreTotalText)
        scoreTotalText->Init(_scoreManager->GetScoreTotalValue());
    if (scoreCurrentText)
        scoreCurrentText->Init(_scoreManager->GetScoreCurrentValue());
    if (currentScoreObject)
        currentScoreObject->SetActive(_scoreManager->GetScoreCurrentValue() > 0);
}

// The hint counts play time only (a paused or slowed game waits longer), and only on the main road:
// on the final path the tool runs by itself.
void InGameWindow::Update() {
    const PlayerMoveController* tool = player.Get();
    if (!tool || !IsActiveWindow()) {
        // Time stood still does not carry over while the window is away. The hint itself is left
        // as it is here; OnStartGame takes it down before the next run.
        _stoppedFor = 0.0f;
        return;
    }
    // All three must hold. A finger that is down resets the wait even before the tool gains speed.
    const bool stopped = tool->GetMoveState() == PathMoveState::MainState && !tool->IsPointerDown() &&
                         tool->GetCurrentForwardSpeed() <= 0.0f;
    if (!stopped) {
        _stoppedFor = 0.0f;
        ShowStopHint(false);
        return;
    }
    // At 60 frames a second the default delay of 1.5 seconds takes about 90 stopped frames. One
    // moving frame in between starts the sum again from 0.
    _stoppedFor += GetRuntime().GetTime().DeltaTime();
    if (_stoppedFor >= stopHintDelay)
        ShowStopHint(true);
}

void InGameWindow::ShowStopHint(bool shown) {
    // Update calls this every frame while the tool moves or the hint is due, so the object is
    // switched only when its state really changes.
    if (stopHint && stopHint->IsActiveSelf() != shown)
        stopHint->SetActive(shown);
}

bool InGameWindow::IsStopHintShown() const {
    // Asks for the whole hierarchy, because the hint's own flag can still be on while the window
    // above it is hidden.
    return stopHint && stopHint->IsActiveInHierarchy();
}

int InGameWindow::ShownLives() const {
    return _shownLives;
}

void InGameWindow::ShowLives(int lives) {
    // With three pictures, 5 lives show as 3 and -1 as 0. The clamp also keeps _shownLives within
    // the list, which OnHeroDamage relies on when it uses it as an index.
    _shownLives = std::clamp(lives, 0, static_cast<int>(lifeImages.size()));
    for (std::size_t i = 0; i < lifeImages.size(); ++i) {
        Engine::Image* life = lifeImages[i].Get();
        if (!life)
            continue;
        const bool full = static_cast<int>(i) < _shownLives;
        // _lifeColors was filled in Awake. A picture added to the list later has no stored colour
        // and is drawn in lifeLostColor.
        life->SetColor(full && i < _lifeColors.size() ? _lifeColors[i] : lifeLostColor);
    }
}

void InGameWindow::UpdateLevelText() {
    if (levelText && _scoreManager)
        levelText->SetText(std::to_string(_scoreManager->GetCurrentLevel()));
}

void InGameWindow::UpdateCombo() {
    if (!comboBonusController || !_scoreManager)
        return;
    const int combo = _scoreManager->GetCombo();
    comboBonusController->SetBonusText(combo, combo >= 2);
}

void InGameWindow::UpdateTotalScore() {
    if (scoreTotalText && _scoreManager)
        scoreTotalText->Repaint(_scoreManager->GetScoreTotalValue());
}

void InGameWindow::UpdateCurrentScore() {
    if (!_scoreManager)
        return;
    // Runs on every update, so a score that falls back to 0 also takes the object away again.
    if (currentScoreObject)
        currentScoreObject->SetActive(_scoreManager->GetScoreCurrentValue() > 0);
    if (scoreCurrentText)
        scoreCurrentText->Repaint(_scoreManager->GetScoreCurrentValue());
}

void InGameWindow::OnMainPathProgress(float progress) {
    if (fillImage)
        fillImage->SetFillAmount(progress);
}

// A hit during a running flash starts it again from damagePanelColor. The view shakes with it (only
// the drawing moves; the camera stays where the game put it).
void InGameWindow::OnHeroDamage() {
    if (Engine::Camera* camera = GetRuntime().GetMainCamera())
        camera->Shake();
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    // The life just lost pops out of its place as it empties, so the eye finds what the hit cost.
    const int before = _shownLives;
    // The health is read from the game rather than counted down, so a hit may cost several lives.
    // From 3 shown to a health of 1, the loop pops pictures 1 and 2. If health goes from 5 to 4
    // with three pictures, the count stays at 3 and nothing pops. Without a game manager all lives
    // empty.
    ShowLives(_gameManager ? _gameManager->GetCurrentHealth() : 0);
    for (int i = _shownLives; i < before; ++i) {
        Engine::Image* life = lifeImages[static_cast<std::size_t>(i)].Get();
        if (!life)
            continue;
        Engine::Transform& t = life->GetTransform();
        // A second hit can cut a pop off halfway. Without the kill two tweens would fight over the
        // scale, and without the reset the new pop would start from an enlarged picture.
        tweens.KillTarget(t);
        t.SetLocalScale(glm::vec3(1.0f));
        // Two yoyo loops of 0.175 seconds each: up to 1.6 times the size, then back to 1.
        tweens.LocalScale(t, glm::vec3(LifeLostScale), LifeLostPop * 0.5f)
            .SetLoops(2, Engine::LoopType::Yoyo);
    }
    if (!damageImage)
        return;
    tweens.KillTarget(*damageImage);
    damageImage->SetColor(damagePanelColor);
    // With the default colour the opacity goes from 0 to 0.5 in 0.2 seconds and back to 0 in
    // another 0.2. The colour is set just before, so each flash starts from the same opacity.
    Engine::FadeTo(tweens, *damageImage, DamageFlashAlpha, DamageFlashHalf)
        .SetLoops(2, Engine::LoopType::Yoyo);
}

// The combo badge goes too; it comes back with the next combo of two or more.
void InGameWindow::OnLevelEnd() {
    ShowResultHidden(false);
    if (comboBonusController)
        comboBonusController->GetGameObject().SetActive(false);
}

// OnStartGame and OnLevelEnd call this as a pair, so whatever one switches off the other brings
// back. Empty entries in the list are passed over.
void InGameWindow::ShowResultHidden(bool shown) {
    for (Engine::Ref<Engine::GameObject>& part : hiddenUnderResults)
        if (part)
            part->SetActive(shown);
}

}  // namespace Ostrel::UI::InGameWindow
