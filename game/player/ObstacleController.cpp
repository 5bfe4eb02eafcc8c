/*
 * Passes an obstacle's two contacts on to the game. Awake gives this controller to both triggers;
 * OnObstacleComing only forwards the warning, while OnTouched plays the break effects and reports
 * damage to the score and to the hero's health. An absent part or manager is skipped without
 * stopping the others.
 */
#include "game/player/ObstacleController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/VibrationManager.hpp"
#include "game/player/ContactTriggers.hpp"

namespace Ostrel::Game::Player {

using Managers::GameManager;
using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;
using Managers::ScoreSystem::ScoreManager;
using Managers::VibrationSystem::VibrationManager;

void ObstacleController::DescribeFields(Engine::FieldVisitor& f) {
    f("trigger", trigger);
    f("comingTrigger", comingTrigger);
    f("particle", particle);
    f("animator", animator);
    f("disableObject", disableObject);
}

void ObstacleController::Awake() {
    if (trigger)
        trigger->Inject(*this);
    if (comingTrigger)
        comingTrigger->Inject(*this);
}

void ObstacleController::OnTouched() {
    if (particle)
        particle->Play();
    if (disableObject)
        disableObject->SetActive(false);
    // Break is the trigger name's hash, computed in the header as a constant, so nothing is hashed
    // at the touch.
    if (animator)
        animator->SetTrigger(Break);
    if (VibrationManager* vibration = VibrationManager::Instance())
        vibration->TriggerHeavyImpact();
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::BulletHit);
    if (ScoreManager* score = ScoreManager::Instance())
        score->InteractDamage();
    // Health goes last: whatever the game does on the loss, the score has already been told of the
    // hit.
    if (GameManager* game = GameManager::Instance())
        game->HeroDamage(1);
}

void ObstacleController::OnObstacleComing() {
    if (GameManager* game = GameManager::Instance())
        game->ObstacleComing();
}

}  // namespace Ostrel::Game::Player
