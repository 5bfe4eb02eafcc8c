/*
 * Moves the tool by a distance along a path that grows each frame and is turned into a pose. Init
 * supplies the speeds and the start; game events then reset, start and stop the run, and Update
 * picks the step for the current state. On the main road the touch flag drives both the speed and
 * the tool's height. Reaching its end switches to the final path and starts the slow motion, whose
 * callback reports the race's end; the end of the final path reports the win.
 */
#include "game/player/PlayerMoveController.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/GameSettingsManager.hpp"

namespace Ostrel::Game::Player {

using Managers::GameManager;

void PlayerMoveController::DescribeFields(Engine::FieldVisitor& f) {
    f("gameSettingsManager", gameSettingsManager);
    f("joystick", joystick);
    f("mainPath", mainPath);
    f("finishPath", finishPath);
    f("dampingSpeed", dampingSpeed, Engine::Range(0.0f, 1000.0f));
    f("playerVerticalTransform", playerVerticalTransform);
    f("maxVertical", maxVertical);
    f("minVertical", minVertical);
    f("verticalChangeSpeed", verticalChangeSpeed, Engine::Range(0.0f, 1000.0f));
}

// Each listener is bound to this object, so its subscription is kept in _subscriptions for
// OnDestroy to drop them together.
void PlayerMoveController::Subscribe() {
    if (joystick) {
        _subscriptions.Add(
            joystick->OnPointerDownEvent.Listen(this, &PlayerMoveController::OnJoystickPointerDown));
        _subscriptions.Add(
            joystick->OnPointerUpEvent.Listen(this, &PlayerMoveController::OnJoystickPointerUp));
    }
    if (GameManager* game = GameManager::Instance()) {
        _subscriptions.Add(game->LevelLoadedEvent.Listen(this, &PlayerMoveController::ResetPosition));
        _subscriptions.Add(game->StartGameEvent.Listen(this, &PlayerMoveController::StartMove));
        _subscriptions.Add(game->GameOverEvent.Listen(this, &PlayerMoveController::StopMove));
    }
}

void PlayerMoveController::Start() { Subscribe(); }

void PlayerMoveController::OnJoystickPointerUp() {
    _isPointerDown = false;
    // The blade leaves the skin: the shaving buzz ends with it.
    if (auto* audio = Managers::AudioSystem::AudioController::Instance()) audio->StopShaving();
}
void PlayerMoveController::OnDestroy() { _subscriptions.Clear(); }

// Ends in ResetPosition, so the new values take effect at once and the tool stands still until
// StartMove. Before Init both speeds are 0 and a started tool would not advance.
void PlayerMoveController::Init(float startPosition, float mainForwardSpeed, float finishForwardSpeed,
                                float slowMoDurationSec, float slowMoTimeScale) {
    _startPosition = startPosition;
    _mainForwardSpeed = mainForwardSpeed;
    _finishForwardSpeed = finishForwardSpeed;
    _slowMoDurationSec = slowMoDurationSec;
    _slowMoTimeScale = slowMoTimeScale;
    ResetPosition();
}

void PlayerMoveController::ResetPosition() {
    currentMoveState = PathMoveState::Stop;
    ResetVerticalPosition();
    if (mainPath) SetOnPathPosition(*mainPath, _startPosition);
    _dstTravelled = _startPosition;
    // The run begins at full speed even without a touch; MoveMain then slows it until the area is
    // held.
    _currentForwardSpeed = _mainForwardSpeed;
}

void PlayerMoveController::StartMove() { currentMoveState = PathMoveState::MainState; }
void PlayerMoveController::StopMove() { currentMoveState = PathMoveState::Stop; }

void PlayerMoveController::ResetVerticalPosition() {
    if (playerVerticalTransform) playerVerticalTransform->SetLocalPosition({maxVertical, 0.0f, 0.0f});
}

void PlayerMoveController::SetOnPathPosition(Engine::PathCreator& path, float newPosition) {
    // A step past the end stands at the end: read with wrap, it would show the path's start for a frame.
    const Engine::PathPose pose = path.GetPoseAtDistance(newPosition, Engine::EndOfPath::Stop);
    GetTransform().SetPosition(pose.position);
    GetTransform().SetRotation(pose.rotation);
}

void PlayerMoveController::MoveOnPathForward(Engine::PathCreator& path) {
    _dstTravelled += _currentForwardSpeed * GetRuntime().GetTime().DeltaTime();
    SetOnPathPosition(path, _dstTravelled);
}

void PlayerMoveController::Update() {
    switch (currentMoveState) {
        case PathMoveState::MainState: MoveMain(); break;
        case PathMoveState::FinishState: MoveFinish(); break;
        case PathMoveState::Stop: break;
    }
}

void PlayerMoveController::MoveMain() {
    if (!mainPath) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    MoveVertical();
    if (_isPointerDown) {
        _currentForwardSpeed = _mainForwardSpeed;
    } else if (_currentForwardSpeed > 0.0f) {
        // Damping is a fixed loss per second, not a factor: at 0.1 a speed of 3 needs 30 seconds
        // to reach 0. The max keeps the tool from rolling backwards.
        _currentForwardSpeed = std::max(0.0f, _currentForwardSpeed - dampingSpeed * dt);
    }
    MoveOnPathForward(*mainPath);
    const float length = mainPath->GetLength();
    // The distance may step past the end, hence the cap at 1; a path without length counts as
    // complete instead of dividing by zero.
    if (GameManager* game = GameManager::Instance())
        game->MainPathProgress(length > 0.0f ? std::min(1.0f, _dstTravelled / length) : 1.0f);
    // On a path of 50 this holds from 49.95 on, so the last progress reported may be just under 1,
    // such as 0.999.
    if (length <= _dstTravelled + EndDetectionDistance) OnMoveMainEnd();
}

void PlayerMoveController::OnMoveMainEnd() {
    currentMoveState = PathMoveState::FinishState;
    if (GameManager* game = GameManager::Instance()) game->RaceRoadStared();
    // The callback comes later, when this component may be gone, so it holds a Ref and checks it
    // before the call.
    if (gameSettingsManager)
        gameSettingsManager->SlowMotion(_slowMoDurationSec, _slowMoTimeScale, [self = Engine::Ref<PlayerMoveController>(this)] {
            if (self) self->OnSlowMotionEnd();
        });
    // From here the distance counts along finishPath. Left at the main road's value, it could
    // already lie past the end of a shorter final path.
    _dstTravelled = 0.0f;
    _currentForwardSpeed = _finishForwardSpeed;
}

void PlayerMoveController::OnSlowMotionEnd() {
    if (GameManager* game = GameManager::Instance()) game->RaceRoadEnd();
}

void PlayerMoveController::MoveFinish() {
    if (!finishPath) return;
    // Tested before the step, and 0.15 short of the end in all: a path of 10 is won once the
    // distance reaches 9.85.
    if (_dstTravelled + EndDetectionDistance + 0.1f >= finishPath->GetLength()) {
        VictoryGame();
        return;
    }
    CorrectVerticalPosition();
    MoveOnPathForward(*finishPath);
}

void PlayerMoveController::VictoryGame() {
    // Stopping first keeps the next Update from reporting the win again.
    currentMoveState = PathMoveState::Stop;
    if (GameManager* game = GameManager::Instance()) game->GameWin();
}

// Works on local x, where the lifted end, maxVertical, is the smaller number. With the defaults
// and a frame of 0.02 s the step is 0.04: held, -0.5 becomes -0.46, while -0.12 would give -0.08,
// past -0.1, and is set to -0.1.
void PlayerMoveController::MoveVertical() {
    if (!playerVerticalTransform) return;
    Engine::Transform& v = *playerVerticalTransform;
    const glm::vec3 p = v.GetLocalPosition();
    const float s = verticalChangeSpeed * GetRuntime().GetTime().DeltaTime();
    if (_isPointerDown) {
        if (p.x > minVertical) return;
        const float n = p.x + s;
        if (maxVertical <= n && n <= minVertical)
            v.SetLocalPosition(p + glm::vec3(s, 0.0f, 0.0f));
        else
            v.SetLocalPosition({minVertical, 0.0f, 0.0f});
    } else {
        if (p.x < maxVertical) return;
        const float n = p.x - s;
        if (maxVertical <= n && n <= minVertical)
            v.SetLocalPosition({n, p.y, p.z});
        else
            v.SetLocalPosition({maxVertical, 0.0f, 0.0f});
    }
}

// Brings the tool in a straight line to its parent's origin, lower than a hold takes it with the
// default minVertical. The last step lands exactly on zero instead of overshooting: from -0.1 at
// speed 2 that takes 0.05 s.
void PlayerMoveController::CorrectVerticalPosition() {
    if (!playerVerticalTransform) return;
    Engine::Transform& v = *playerVerticalTransform;
    const glm::vec3 p = v.GetLocalPosition();
    if (p.x >= 0.0f) return;
    const float step = verticalChangeSpeed * GetRuntime().GetTime().DeltaTime();
    const float dist = glm::length(p);
    v.SetLocalPosition(dist <= step || dist <= 0.0f ? glm::vec3(0.0f) : p - p / dist * step);
}

}  // namespace Ostrel::Game::Player
