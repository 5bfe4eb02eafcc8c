/*
 * Saves the sound and vibration switches as they change and sets the time scale for pause and slow
 * motion. The two share _playTimeScale, which UnPause restores, and _pausedSeconds, by which the
 * slow motion leaves pauses out of its own time.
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
    State = std::make_shared<GameSettingsState>();
    State->Vibration = true;
    State->Sound = true;
}

void GameSettingsManager::Awake() {
    StateManager::Awake();
    // IsPurchaseEnabled answers from this copy, so changing the scene field after Awake has no
    // effect on it.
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
    // Stopping the routine skips its own return to 1, so the scale is reset by hand. UnPause comes
    // last because it applies _playTimeScale.
    StopRoutine(_slowMotion);
    _playTimeScale = 1.0f;
    UnPause();
}

void GameSettingsManager::SoundsActive(bool active) {
    State->Sound = active;
    Save(false);
}

void GameSettingsManager::VibrationsActive(bool active) {
    State->Vibration = active;
    Save(false);
}

void GameSettingsManager::Pause() {
    // Only the first Pause notes the time; a second would move the start forward and lose the
    // seconds already paused.
    if (!_isGamePaused)
        _pausedSince = GetRuntime().GetTime().RealTime();
    GetRuntime().GetTime().SetTimeScale(0.0f);
    _isGamePaused = true;
}

void GameSettingsManager::UnPause() {
    if (_isGamePaused)
        _pausedSeconds += GetRuntime().GetTime().RealTime() - _pausedSince;
    GetRuntime().GetTime().SetTimeScale(_playTimeScale);
    _isGamePaused = false;
}

void GameSettingsManager::SlowMotion(float slowMotionDuration, float slowMotionTimeScale,
                                     std::function<void()> callback) {
    _slowMotion =
        StartRoutine(SlowMotionRoutine(slowMotionDuration, slowMotionTimeScale, std::move(callback)));
}

Engine::Routine GameSettingsManager::SlowMotionRoutine(float duration, float timeScale,
                                                       std::function<void()> callback) {
    const Engine::Time& time = GetRuntime().GetTime();
    _playTimeScale = timeScale;
    // During a pause the new scale is only remembered, since setting it here would start the game
    // moving again; UnPause applies it.
    if (!_isGamePaused)
        GetRuntime().GetTime().SetTimeScale(timeScale);
    const double start = time.RealTime();
    const double pausedBefore = _pausedSeconds;
    co_await Engine::WaitForSecondsRealtime(duration);
    // Unpaused, one wait is the whole race; a pause adds what it took back on.
    while (_isGamePaused || _pausedSeconds != pausedBefore) {
        if (_isGamePaused)
            co_await Engine::WaitUntil([this] { return !_isGamePaused; });
        // For example, a duration of 3 with a pause from second 1 to second 3: the first wait ends
        // at 3 with 3 - 2 = 1 second played, so 2 more are waited, and at 5 the played time is 5 -
        // 2 = 3 and the loop ends. A pause during the added wait sends the loop round again.
        const double played = time.RealTime() - start - (_pausedSeconds - pausedBefore);
        if (played >= duration)
            break;
        co_await Engine::WaitForSecondsRealtime(static_cast<float>(duration - played));
        if (!_isGamePaused && time.RealTime() - start - (_pausedSeconds - pausedBefore) >= duration)
            break;
    }
    _playTimeScale = 1.0f;
    if (!_isGamePaused)
        GetRuntime().GetTime().SetTimeScale(1.0f);
    if (callback) callback();
}

}  // namespace Ostrel::Managers::GameSettingsSystem
