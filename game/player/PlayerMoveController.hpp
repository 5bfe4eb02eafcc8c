/*
 * Declares a mover whose state decides which path a frame advances on. One distance and one speed
 * serve both paths and are set anew when the main road gives way to the final one, so their values
 * mean something only together with the state.
 */
#pragma once

#include <cstdint>

#include "engine/core/GameObject.hpp"
#include "engine/core/Subscription.hpp"
#include "engine/paths/PathCreator.hpp"
#include "engine/ui/TouchArea.hpp"

namespace Ostrel::Managers::GameSettingsSystem {
class GameSettingsManager;
}

namespace Ostrel::Game::Player {

// StartMove leads from Stop to MainState, the main road's end to FinishState, and a win, a reset
// or StopMove back to Stop.
enum class PathMoveState : std::int32_t { Stop = 0, MainState = 1, FinishState = 2 };

// Runs the tool along the main road and then the final path. Holding the touch area runs at full
// speed with the tool lowered onto the skin; releasing slows it and lifts the tool.
class PlayerMoveController : public Engine::Component {
public:
    // How far before a path's end the tool counts as arrived; the final path adds another 0.1.
    static constexpr float EndDetectionDistance = 0.05f;

    PlayerMoveController() = default;
    PlayerMoveController(const PlayerMoveController& other) = default;

    Engine::Ref<Managers::GameSettingsSystem::GameSettingsManager> gameSettingsManager;
    Engine::Ref<Engine::TouchArea> joystick;
    Engine::Ref<Engine::PathCreator> mainPath;
    Engine::Ref<Engine::PathCreator> finishPath;
    // Speed lost per second while the touch area is released.
    float dampingSpeed = 0.1f;
    Engine::Ref<Engine::Transform> playerVerticalTransform;
    // Local x of the lifted tool, and minVertical that of the lowered one. maxVertical must not
    // exceed minVertical: the range test in MoveVertical would then fail at every step and throw
    // the tool to an end.
    float maxVertical = -1.0f;
    float minVertical = -0.1f;
    float verticalChangeSpeed = 2.0f;

    void Init(float startPosition, float mainForwardSpeed, float finishForwardSpeed, float slowMoDurationSec,
              float slowMoTimeScale);
    void ResetPosition();
    void StartMove();
    void StopMove();
    void ResetVerticalPosition();
    void SetOnPathPosition(Engine::PathCreator& path, float newPosition);
    void MoveOnPathForward(Engine::PathCreator& path);

    PathMoveState GetMoveState() const { return currentMoveState; }
    // Measured along the current path and not capped, so it can slightly exceed the path's length.
    float GetDistanceTravelled() const { return _dstTravelled; }
    float GetCurrentForwardSpeed() const { return _currentForwardSpeed; }
    bool IsPointerDown() const { return _isPointerDown; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void MoveMain();
    void MoveFinish();
    void MoveVertical();
    void CorrectVerticalPosition();
    void OnMoveMainEnd();
    void OnSlowMotionEnd();
    void VictoryGame();
    void OnJoystickPointerDown() { _isPointerDown = true; }
    void OnJoystickPointerUp();
    void Subscribe();

    Engine::Subscriptions _subscriptions;

    float _startPosition = 0.0f;
    float _slowMoDurationSec = 0.0f;
    float _slowMoTimeScale = 1.0f;
    float _mainForwardSpeed = 0.0f;
    float _finishForwardSpeed = 0.0f;
    PathMoveState currentMoveState = PathMoveState::Stop;
    float _dstTravelled = 0.0f;
    float _currentForwardSpeed = 0.0f;
    // Follows the touch area alone: ResetPosition leaves it, so a finger held through a level load
    // still counts as down.
    bool _isPointerDown = false;
};

}  // namespace Ostrel::Game::Player
