#include "game/flow/AudioController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel::Managers::AudioSystem {

// A copy has the designer's data; its sources are its own object's, found or added at its Awake.
AudioController::AudioController(const AudioController& other)
    : SingletonMono(other), settingsManager(other.settingsManager), resources(other.resources) {}

void AudioController::Awake() {
    _audioSource = GetComponent<Engine::AudioSource>();
    if (!_audioSource) Engine::Log::Warning("AUDIO: AudioController on \"{}\" has no audio source beside it", GetName());
    // The loops each keep a source of their own, so that one never stops another.
    _loopSource = &GetGameObject().AddComponent<Engine::AudioSource>();
    _shaveSource = &GetGameObject().AddComponent<Engine::AudioSource>();
    _musicSource = &GetGameObject().AddComponent<Engine::AudioSource>();
    _soundWasOn = SoundOn();
}

bool AudioController::SoundOn() const {
    const auto* settings = settingsManager.Get();
    return settings && settings->Sounds();
}

const SFX* AudioController::Entry(UISounds sound) const { return resources ? resources->Find(sound) : nullptr; }

void AudioController::PlaySound(UISounds sound, float volumeScale) {
    Engine::AudioSource* source = _audioSource.Get();
    if (!source || !SoundOn()) return;
    if (const SFX* entry = Entry(sound)) source->PlayOneShot(entry->clip, entry->volume * volumeScale);
}

void AudioController::StartLoop(Engine::AudioSource& source, const SFX& entry, float fadeSeconds) {
    source.clip = entry.clip;
    source.volume = entry.volume;
    source.loop = true;
    source.fadeSeconds = fadeSeconds;
    source.Play();
}

void AudioController::PlaySoundLoop(UISounds sound) {
    Engine::AudioSource* source = _loopSource.Get();
    const SFX* entry = Entry(sound);
    if (!source || !entry || !SoundOn()) return;
    StartLoop(*source, *entry, 0.0f);
}

void AudioController::StopSound() {
    if (Engine::AudioSource* source = _loopSource.Get()) source->Stop();
}

void AudioController::HairShaved() {
    PlaySound(UISounds::Snip);
    _lastCut = GetRuntime().GetTime().RealTime();
    if (_shaving || !SoundOn()) return;
    Engine::AudioSource* source = _shaveSource.Get();
    const SFX* entry = Entry(UISounds::ShaveLoop);
    if (!source || !entry) return;
    // A short swell, so the motor does not start with a click.
    StartLoop(*source, *entry, 0.05f);
    _shaving = true;
}

void AudioController::StopShaving() {
    if (!_shaving) return;
    _shaving = false;
    if (Engine::AudioSource* source = _shaveSource.Get()) {
        source->fadeSeconds = 0.08f;
        source->Stop();
    }
}

void AudioController::PlayMusic(UISounds music) {
    if (_music == music && _musicPlaying) return;
    _music = music;
    StartMusic();
}

void AudioController::StartMusic() {
    Engine::AudioSource* source = _musicSource.Get();
    const SFX* entry = _music ? Entry(*_music) : nullptr;
    if (!source || !SoundOn()) return;
    if (!entry) {
        // A table without this music: the one before ends, none plays.
        source->fadeSeconds = resources ? resources->musicFadeSeconds : 0.0f;
        source->Stop();
        _musicPlaying = false;
        return;
    }
    StartLoop(*source, *entry, resources ? resources->musicFadeSeconds : 0.0f);
    _musicPlaying = true;
}

void AudioController::SilenceLoops() {
    StopSound();
    StopShaving();
    if (Engine::AudioSource* source = _musicSource.Get()) {
        source->fadeSeconds = resources ? resources->musicFadeSeconds : 0.0f;
        source->Stop();
    }
    _musicPlaying = false;
}

void AudioController::Update() {
    // The switch is read every frame: whatever turns it (the start window, the pause window, a save
    // loaded), the loops follow.
    const bool on = SoundOn();
    if (on != _soundWasOn) {
        _soundWasOn = on;
        if (on)
            StartMusic();
        else
            SilenceLoops();
    }
    if (_shaving) {
        const float hold = resources ? resources->shaveHoldSeconds : 0.3f;
        if (GetRuntime().GetTime().RealTime() - _lastCut > static_cast<double>(hold)) StopShaving();
    }
}

}  // namespace Ostrel::Managers::AudioSystem
