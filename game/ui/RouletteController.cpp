/*
 * Slides the picker between two turning points and reports the multiplier of the cell it touches.
 * Update moves the picker, its collider's trigger events lead to OnPickerTouch, and the value goes
 * on to the injected reward controller. The stop flag gates both the motion and the reports.
 */
#include "game/ui/RouletteController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/physics/Collider2D.hpp"
#include "game/ui/AdditionalRewardController.hpp"
#include "game/ui/RouletteMultiplierController.hpp"

namespace Ostrel::UI::Victory::AdditionalReward {

void RouletteController::DescribeFields(Engine::FieldVisitor& f) {
    f("picker", picker);
    f("speed", speed, Engine::Range(0.0f, 100000.0f));
    f("minPositionX", minPositionX);
    f("maxPositionX", maxPositionX);
}

void RouletteController::Awake() {
    CaptureStartPosition();
    if (!picker)
        return;
    _pickerCollider = picker->GetComponent<Engine::Collider2D>();
    if (_pickerCollider)
        _subscriptions.Add(_pickerCollider->TriggerStay.Listen(this, &RouletteController::OnPickerTouch));
}

void RouletteController::OnDestroy() {
    _subscriptions.Clear();
}

// The roulette may be turned before it ever woke (its object switched off with the advert elements);
// the picker has not moved by then, so its position is still the one it was made with.
void RouletteController::CaptureStartPosition() {
    // Captured once only: a later call, after the picker has moved, would otherwise make its
    // current place the start.
    if (_startCaptured || !picker)
        return;
    _pickerStartPosition = picker->GetTransform().GetLocalPosition();
    _startCaptured = true;
}

void RouletteController::TurnRoulette() {
    CaptureStartPosition();
    if (picker)
        picker->GetTransform().SetLocalPosition(_pickerStartPosition);
    _isRouletteStopped = false;
}

void RouletteController::Update() {
    if (_isRouletteStopped || !picker)
        return;
    Engine::Transform& t = picker->GetTransform();
    // The side changes only at or past a turning point and holds in between. The picker may
    // overshoot by part of a step: with a maximum of 100 and steps of 6 it goes from 98 to 104,
    // then turns back to 98.
    if (t.GetLocalPosition().x <= minPositionX)
        _side = 1;
    if (t.GetLocalPosition().x >= maxPositionX)
        _side = -1;
    const float step = speed * static_cast<float>(_side) * GetRuntime().GetTime().DeltaTime();
    t.SetLocalPosition(t.GetLocalPosition() + t.Right() * step);
}

void RouletteController::OnPickerTouch(Engine::Collider2D& other) {
    // Touches that arrive after the stop are dropped, so the multiplier reported last is not
    // replaced.
    if (_isRouletteStopped)
        return;
    if (const auto* cell = other.GetComponent<RouletteMultiplierController>())
        MultiplierChange(cell->multiplier);
}

void RouletteController::MultiplierChange(int multiplier) {
    if (_additionalRewardController)
        _additionalRewardController->OnMultiplierChange(multiplier);
}

}  // namespace Ostrel::UI::Victory::AdditionalReward
