/*
 * Keeps a gate's label and frame in step with its multiplier and plays out the player's passage.
 * Init stores the number, redraws the gate and hands itself to the trigger, which gives the
 * trigger the gate to report to. GateTouched then updates the score, sound, particles and glass,
 * each skipped when its object is absent.
 */
#include "game/road/GateController.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/AudioController.hpp"
#include "game/road/GateTrigger.hpp"

namespace Ostrel::Road {

void GateController::DescribeFields(Engine::FieldVisitor& f) {
    f("gateTrigger", gateTrigger);
    f("multiplierText", multiplierText);
    f("glassObject", glassObject);
    f("glassParticleSystem", glassParticleSystem);
    f("frameRenderers", frameRenderers, Engine::MaxSize(16));
    f("positiveColor", positiveColor, Engine::Range(0.0f, 1.0f));
    f("negativeColor", negativeColor, Engine::Range(0.0f, 1.0f));
}

void GateController::SetColors(const glm::vec4& positive, const glm::vec4& negative) {
    positiveColor = positive;
    negativeColor = negative;
    // Repainting here lets a theme change reach a gate that has already been initialised.
    UpdateMultiplierView();
}

void GateController::Init(int gateMultiplier) {
    // Stored before the redraw, which reads it for both the text and the colour choice: 2 shows
    // "X2" in the positive colour, 1 shows "X1" in the negative one.
    _gateMultiplier = gateMultiplier;
    UpdateMultiplierView();
    if (gateTrigger)
        gateTrigger->Inject(*this);
}

void GateController::UpdateMultiplierView() {
    if (multiplierText)
        multiplierText->text = "X" + std::to_string(_gateMultiplier);
    for (Engine::Ref<Engine::MeshRenderer>& part : frameRenderers)
        if (part)
            part->SetMaterialColor(IsPositive() ? positiveColor : negativeColor);
}

void GateController::GateTouched() {
    using Managers::AudioSystem::AudioController;
    using Managers::AudioSystem::UISounds;
    using Managers::ScoreSystem::ScoreManager;
    ScoreManager* score = ScoreManager::Instance();
    // A gate that raises the multiplier rings up; one that leaves it or lowers it sinks.
    const bool raises = !score || _gateMultiplier > score->GetCombo();
    // Must follow the comparison above, or the gate would be measured against the combo it has
    // just set.
    if (score)
        score->SetComboMultiplier(_gateMultiplier);
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(raises ? UISounds::GatePositive : UISounds::GateNegative);
    if (glassParticleSystem)
        glassParticleSystem->Play();
    if (glassObject)
        glassObject->SetActive(false);
}

}  // namespace Ostrel::Road
