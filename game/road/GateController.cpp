/*
 * Links a gate's multiplier to its label, its trigger and the score. Init stores the number,
 * refreshes the text and hands this controller to the trigger; GateTouched later passes the same
 * number to the score manager and plays the breaking effect.
 */
#include "game/road/GateController.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/road/GateTrigger.hpp"

namespace Ostrel::Road {

void GateController::DescribeFields(Engine::FieldVisitor& f) {
    f("gateTrigger", gateTrigger);
    f("multiplierText", multiplierText);
    f("glassObject", glassObject);
    f("glassParticleSystem", glassParticleSystem);
}

// Must run before the gate is touched, or the combo would be set to the initial multiplier of 1.
// The number is stored first because the label is built from it.
void GateController::Init(int gateMultiplier) {
    _gateMultiplier = gateMultiplier;
    UpdateMultiplierView();
    if (gateTrigger)
        gateTrigger->Inject(*this);
}

void GateController::UpdateMultiplierView() {
    if (multiplierText)
        multiplierText->text = "X" + std::to_string(_gateMultiplier);
}

void GateController::GateTouched() {
    using Managers::ScoreSystem::ScoreManager;
    if (ScoreManager* score = ScoreManager::Instance())
        score->SetComboMultiplier(_gateMultiplier);
    if (glassParticleSystem)
        glassParticleSystem->Play();
    // Only the glass is switched off; the gate object stays until the gate creator deletes it.
    if (glassObject)
        glassObject->SetActive(false);
}

}  // namespace Ostrel::Road
