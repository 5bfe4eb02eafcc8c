/*
 * Turns calls from play into events, sounds, music and analytics, and keeps the hero's health
 * between them. Awake fills health once and listens for level loads; StartGame refills it for each
 * attempt. HeroDamage takes life and runs GameOver once health is used up. A level load and
 * StartGame both clear the defeat mark that GameOver sets.
 */
#include "game/flow/GameManager.hpp"

#include <utility>

#include "engine/core/Runtime.hpp"
#include "game/analytics/OstrelFirebaseAnalytics.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/RaceWindow.hpp"

namespace Ostrel::Managers {

using AudioSystem::AudioController;
using AudioSystem::UISounds;

namespace {
// Does nothing when no AudioController exists, so the flow methods call it without a check of
// their own.
void Play(UISounds sound) {
    if (AudioController* audio = AudioController::Instance()) audio->PlaySound(sound);
}
void Music(UISounds music) {
    if (AudioController* audio = AudioController::Instance()) audio->PlayMusic(music);
}
}  // namespace

void GameManager::DescribeFields(Engine::FieldVisitor& f) {
    f("mainCanvas", mainCanvas);
    f("loadingManager", loadingManager);
    f("raceWindow", raceWindow);
    f("levelManager", levelManager);
}

void GameManager::Awake() {
    GetRuntime().GetPlatform().SetSleepTimeoutNever(true);
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &GameManager::OnLevelLoaded));
    ResetHealth();
}

void GameManager::OnDestroy() {
    _subscriptions.Clear();
}

// Falls back to 1 without a level manager, the same number LevelManager gives before it has a
// state.
int GameManager::GetCurrentLevel() const { return levelManager ? levelManager->CurrentLevel() : 1; }

void GameManager::StartGame() {
    _defeatReported = false;
    StartGameEvent.Invoke();
    Play(UISounds::StartShot);
    Music(UISounds::MusicPlay);
    ResetHealth();
}

void GameManager::GameWin() {
    // Read before GameWinEvent: the level progression advances the number in it.
    if (auto* analytics = Analytics::OstrelFirebaseAnalytics::Instance())
        analytics->SendLogLevelCompleted(GetCurrentLevel());
    GameWinEvent.Invoke();
    Play(UISounds::Winner);
    Music(UISounds::MusicWindows);
}

void GameManager::GameOver() {
    // Hits that land after health reached 0 run this again; the defeat is one event per run, and its
    // sounds play once (a row of obstacles hit together would pile them up).
    const bool first = !std::exchange(_defeatReported, true);
    if (first)
        if (auto* analytics = Analytics::OstrelFirebaseAnalytics::Instance())
            analytics->SendLogFailedLevel(GetCurrentLevel());
    // Goes out on repeated calls too, so listeners must bear more than one per run; only analytics
    // and sounds are held to the first.
    GameOverEvent.Invoke();
    if (!first) return;
    Play(UISounds::DefeatScream);
    Play(UISounds::Defeat);
    Music(UISounds::MusicWindows);
}

void GameManager::RaceRoadStared() { RaceRoadStartedEvent.Invoke(); }

void GameManager::RaceRoadEnd() {
    // Read before the event and before the window hides, so listeners get the fill as the race
    // left it, or 0 without a race window.
    const float fill = raceWindow ? raceWindow->GetBonusValue() : 0.0f;
    RaceRoadEndEvent.Invoke(fill);
    if (raceWindow) raceWindow->HideWindow();
}

void GameManager::MainPathProgress(float progress) { MainPathProgressEvent.Invoke(progress); }

void GameManager::HeroDamage(int damage) {
    // Within the grace after a hit a further obstacle breaks as ever but takes no life.
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    const double now = GetRuntime().GetTime().GameTime();
    const double grace = common ? static_cast<double>(common->hitGraceSeconds) : 0.0;
    // A hit inside the grace leaves before _lastHitAt changes, so it neither extends the grace nor
    // raises HeroDamageEvent. With a grace of 0.5 and a hit at 10.0, one at 10.3 is ignored and
    // one at 10.5 counts. The test for >= 0 keeps the -1 mark out of the sum: at time 0.2 with a
    // grace of 2, the first hit would otherwise look only 1.2 seconds late and be lost.
    if (grace > 0.0 && _lastHitAt >= 0.0 && now - _lastHitAt < grace) return;
    _lastHitAt = now;
    _currentHealth -= damage;
    HeroDamageEvent.Invoke();
    if (_currentHealth <= 0) GameOver();
}

void GameManager::ObstacleComing() { ObstacleComingEvent.Invoke(); }

// Health is not refilled here; that waits for StartGame.
void GameManager::OnLevelLoaded() {
    _defeatReported = false;
    LevelLoadedEvent.Invoke();
    Music(UISounds::MusicWindows);
}

void GameManager::ResetHealth() {
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    _currentHealth = common ? common->heroHealth : 3;
    // Forgets the previous attempt's last hit, whose grace could otherwise swallow the first hit
    // of this one.
    _lastHitAt = -1.0;
}

}  // namespace Ostrel::Managers
