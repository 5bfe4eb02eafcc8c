/*
 * Turns contact with one hair into feedback and score. Start takes the score value from the combo
 * configuration and gives this controller to both triggers; HairTouched then runs the effects and
 * scores, while HairMissed only reports damage to the score manager. Parts and managers that are
 * absent are skipped one by one.
 */
#include "game/player/HairController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/VibrationManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/ContactTriggers.hpp"

namespace Ostrel::Game::Player {

using Managers::AudioSystem::AudioController;
using Managers::ScoreSystem::ScoreManager;
using Managers::VibrationSystem::VibrationManager;

void HairController::DescribeFields(Engine::FieldVisitor& f) {
    f("hairTrigger", hairTrigger);
    f("hairMissTrigger", hairMissTrigger);
    f("disableObject", disableObject);
    f("particle", particle);
}

void HairController::Start() {
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::ComboConfig* combo = data ? data->GetComboConfig() : nullptr;
    // The fallback is a fresh ComboConfig's own default, so the number is not repeated here.
    _value = combo ? combo->GetHairValue() : Data::ComboConfig{}.hairValue;
    if (hairTrigger)
        hairTrigger->Inject(*this);
    if (hairMissTrigger)
        hairMissTrigger->Inject(*this);
}

void HairController::HairTouched() {
    if (VibrationManager* vibration = VibrationManager::Instance())
        vibration->TriggerLightImpact();
    if (AudioController* audio = AudioController::Instance())
        audio->HairShaved();
    if (disableObject)
        disableObject->SetActive(false);
    if (particle)
        particle->Play();
    // _value is 0 until Start has run, so an earlier touch would pass 0.
    if (ScoreManager* score = ScoreManager::Instance())
        score->InteractGoods(_value);
}

void HairController::HairMissed() {
    if (ScoreManager* score = ScoreManager::Instance())
        score->InteractDamage();
}

}  // namespace Ostrel::Game::Player
