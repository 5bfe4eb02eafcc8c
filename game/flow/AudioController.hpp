#pragma once

#include "engine/core/Asset.hpp"
#include "engine/media/AudioSource.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/SoundResources.hpp"
#include "game/foundation/SingletonMono.hpp"

namespace Ostrel::Managers::AudioSystem {

// Plays the game's sounds by identifier from the sound table, on the audio source of its own object.
class AudioController : public SingletonMono<AudioController> {
public:
    AudioController() = default;
    AudioController(const AudioController& other) = default;

    Engine::Ref<GameSettingsSystem::GameSettingsManager> settingsManager;
    Engine::Asset<SoundResources> resources;

    // Once, overlapping whatever plays; silent while the player has sound off.
    void PlaySound(UISounds sound);
    // Loops `sound` from its start; not silenced by the sound switch.
    void PlaySoundLoop(UISounds sound);
    void StopSound();

    void DescribeFields(Engine::FieldVisitor& f) override {
        f("settingsManager", settingsManager);
        f("resources", resources);
    }

protected:
    void Awake() override;

private:
    const std::string* Clip(UISounds sound) const;

    Engine::Ref<Engine::AudioSource> _audioSource;
};

}  // namespace Ostrel::Managers::AudioSystem
