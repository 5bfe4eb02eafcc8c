#pragma once

#include <optional>

#include "engine/core/Asset.hpp"
#include "engine/media/AudioSource.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/SoundResources.hpp"
#include "game/foundation/SingletonMono.hpp"

namespace Ostrel::Managers::AudioSystem {

// Plays the game's sounds by identifier from the sound table, each at the table's volume: one-shots on
// the audio source of its own object, and three loops on sources it adds beside it (an effect's loop,
// the shaving buzz, the music). The player's sound switch silences all of them, music included: while
// it is off nothing is asked of the platform, loops already playing fade out, and the music comes back
// when it is switched on again.
class AudioController : public SingletonMono<AudioController> {
public:
    AudioController() = default;
    AudioController(const AudioController& other);

    Engine::Ref<GameSettingsSystem::GameSettingsManager> settingsManager;
    Engine::Asset<SoundResources> resources;

    // Once, overlapping whatever plays, at the table's volume times `volumeScale`.
    void PlaySound(UISounds sound, float volumeScale = 1.0f);
    // A button's click, where the scene has the controller (a window tested alone may not).
    static void PlayClick() {
        if (AudioController* audio = Instance())
            audio->PlaySound(UISounds::Click);
    }
    // Loops `sound` from its start (the roulette) until StopSound.
    void PlaySoundLoop(UISounds sound);
    void StopSound();

    // A hair was cut: its snip, and the shaving buzz plays on while more follow within the table's hold.
    void HairShaved();
    // The blade was lifted: the buzz stops at once.
    void StopShaving();
    bool IsShaving() const { return _shaving; }

    // The music from now on, faded in over the one before; asking for the one playing changes nothing.
    void PlayMusic(UISounds music);
    std::optional<UISounds> GetMusic() const { return _music; }

    void DescribeFields(Engine::FieldVisitor& f) override {
        f("settingsManager", settingsManager);
        f("resources", resources);
    }

protected:
    void Awake() override;
    void Update() override;

private:
    bool SoundOn() const;
    const SFX* Entry(UISounds sound) const;
    void StartLoop(Engine::AudioSource& source, const SFX& entry, float fadeSeconds);
    void StartMusic();
    void SilenceLoops();

    Engine::Ref<Engine::AudioSource> _audioSource;
    Engine::Ref<Engine::AudioSource> _loopSource;
    Engine::Ref<Engine::AudioSource> _shaveSource;
    Engine::Ref<Engine::AudioSource> _musicSource;
    std::optional<UISounds> _music;
    bool _musicPlaying = false;
    bool _shaving = false;
    double _lastCut = 0.0;
    bool _soundWasOn = true;
};

}  // namespace Ostrel::Managers::AudioSystem
