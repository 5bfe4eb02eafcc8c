#pragma once

#include <functional>

#include "engine/core/Routine.hpp"
#include "engine/core/Subscription.hpp"
#include "game/flow/GameSettingsState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers {
class LoadingManager;
}

namespace Ostrel::Managers::GameSettingsSystem {

// The sound and vibration switches (saved), pause, and the slow motion before the race.
class GameSettingsManager : public SaveServices::StateManager<GameSettingsState> {
public:
    GameSettingsManager() = default;
    GameSettingsManager(const GameSettingsManager& other) = default;

    Engine::Ref<LoadingManager> loadingManager;
    bool isPurchasesEnabled = false;

    bool Sounds() const { return State && State->Sound; }
    bool Vibrations() const { return State && State->Vibration; }
    bool IsPurchaseEnabled() const { return _isPurchaseEnabled; }
    bool IsGamePaused() const { return _isGamePaused; }

    // Each switch is saved at once.
    void SoundsActive(bool active);
    void VibrationsActive(bool active);
    // Stops game time (the road, play's tweens, the race); a second Pause changes nothing.
    void Pause();
    // Game time goes on at the rate of play: 1, or the slow motion's scale while the race runs.
    void UnPause();
    // Sets the time scale to `slowMotionTimeScale` for `slowMotionDuration` seconds of real time, then
    // back to 1, then calls `callback` (if given). Returns at once. Real time spent paused does not
    // count, so a paused race keeps what is left of it. A level load ends it without the callback:
    // the race it belonged to is gone.
    void SlowMotion(float slowMotionDuration, float slowMotionTimeScale, std::function<void()> callback);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void CreateNewState() override;

private:
    Engine::Routine SlowMotionRoutine(float duration, float timeScale, std::function<void()> callback);
    void OnLoadLevel();

    bool _isGamePaused = false;
    bool _isPurchaseEnabled = false;
    float _playTimeScale = 1.0f;   // the scale UnPause returns to
    double _pausedSince = 0.0;     // real time of the last Pause
    double _pausedSeconds = 0.0;   // real seconds spent paused, all pauses together
    Engine::RoutineHandle _slowMotion;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Managers::GameSettingsSystem
