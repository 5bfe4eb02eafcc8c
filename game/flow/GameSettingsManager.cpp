/*
 * Keeps the sound and vibration switches in a saved record and controls the game's time scale for
 * pause and slow motion. The switches are written to State and saved straight away. Pause, UnPause
 * and the slow-motion routine all set the same global time scale, so the last one to act decides
 * the speed.
 */
#include "game/flow/GameSettingsManager.hpp"

#include "engine/core/Runtime.hpp"
#include "game/flow/LoadingManager.hpp"

namespace Ostrel::Managers::GameSettingsSystem {

void GameSettingsManager::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("isPurchasesEnabled", isPurchasesEnabled);
}

void GameSettingsManager::CreateNewState() {
    // The record's own defaults are off, so both switches are turned on by hand for a new player.
    State = std::make_shared<GameSettingsState>();
    State->Vibration = true;
    State->Sound = true;
}

void GameSettingsManager::Awake() {
    StateManager::Awake();
    // Copied once: later changes to isPurchasesEnabled do not reach IsPurchaseEnabled.
    _isPurchaseEnabled = isPurchasesEnabled;
}

void GameSettingsManager::Start() {
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &GameSettingsManager::OnLoadLevel));
}

void GameSettingsManager::OnDestroy() {
    _subscriptions.Clear();
}

void GameSettingsManager::OnLoadLevel() {
    // Stopping the routine skips its last lines and leaves time slowed; UnPause then sets the
    // scale back to 1.
    StopRoutine(_slowMotion);
    UnPause();
}

void GameSettingsManager::SoundsActive(bool active) {
    // State must exist by now; unlike Sounds, this does not test it.
    State->Sound = active;
    Save(false);
}

void GameSettingsManager::VibrationsActive(bool active) {
    State->Vibration = active;
    Save(false);
}

void GameSettingsManager::Pause() {
    GetRuntime().GetTime().SetTimeScale(0.0f);
    _isGamePaused = true;
}

void GameSettingsManager::UnPause() {
    GetRuntime().GetTime().SetTimeScale(1.0f);
    _isGamePaused = false;
}

void GameSettingsManager::SlowMotion(float slowMotionDuration, float slowMotionTimeScale,
                                     std::function<void()> callback) {
    _slowMotion =
        StartRoutine(SlowMotionRoutine(slowMotionDuration, slowMotionTimeScale, std::move(callback)));
}

Engine::Routine GameSettingsManager::SlowMotionRoutine(float duration, float timeScale,
                                                       std::function<void()> callback) {
    GetRuntime().GetTime().SetTimeScale(timeScale);
    // Real time keeps the length independent of the slowdown: at a scale of 0.2, one second of
    // scaled time would last five.
    co_await Engine::WaitForSecondsRealtime(duration);
    GetRuntime().GetTime().SetTimeScale(1.0f);
    // Called after the scale is back at 1, so whatever it starts runs at normal speed.
    if (callback) callback();
}

}  // namespace Ostrel::Managers::GameSettingsSystem
