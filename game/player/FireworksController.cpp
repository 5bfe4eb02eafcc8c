/*
 * Plays and stops two lists of particle effects as one group. HideFireworks is the shared way to
 * stop them: Start calls it directly, and ShowFireworks reaches it through a timed routine.
 */
#include "game/player/FireworksController.hpp"

#include "engine/core/Fields.hpp"
#include "game/flow/AudioController.hpp"

namespace Ostrel::Game::Race {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void FireworksController::DescribeFields(Engine::FieldVisitor& f) {
    f("sparks", sparks, Engine::MaxSize(64));
    f("rayFlashes", rayFlashes, Engine::MaxSize(64));
}

void FireworksController::ShowFireworks(float durationSecond) {
    // Empty slots are skipped here and in HideFireworks, so a list may have gaps.
    for (auto& effect : sparks)
        if (effect)
            effect->Play();
    for (auto& effect : rayFlashes)
        if (effect)
            effect->Play();
    if (durationSecond != 0.0f)
        StartRoutine(HideFireworksWithDel(durationSecond));
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Fireworks);
}

void FireworksController::HideFireworks() {
    for (auto& effect : sparks)
        if (effect)
            effect->Stop();
    for (auto& effect : rayFlashes)
        if (effect)
            effect->Stop();
}

// The wait suspends only this routine, so ShowFireworks goes on to its sound without delay.
Engine::Routine FireworksController::HideFireworksWithDel(float durationSecond) {
    co_await Engine::WaitForSeconds(durationSecond);
    HideFireworks();
}

}  // namespace Ostrel::Game::Race
