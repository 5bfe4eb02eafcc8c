/*
 * Turns sound identifiers into clips through the sound table and plays them on one audio source,
 * found in Awake. One-shots and the loop share that source, so StopSound takes no identifier and
 * acts on the source as a whole.
 */
#include "game/flow/AudioController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace Ostrel::Managers::AudioSystem {

void AudioController::Awake() {
    _audioSource = GetComponent<Engine::AudioSource>();
    if (!_audioSource) Engine::Log::Warning("AUDIO: AudioController on \"{}\" has no audio source beside it", GetName());
}

// Null when no table is assigned; both play methods then do nothing.
const std::string* AudioController::Clip(UISounds sound) const { return resources ? resources->GetClip(sound) : nullptr; }

void AudioController::PlaySound(UISounds sound) {
    Engine::AudioSource* source = _audioSource.Get();
    const auto* settings = settingsManager.Get();
    // A missing settings manager counts as sound off.
    if (!source || !settings || !settings->Sounds()) return;
    if (const std::string* clip = Clip(sound)) source->PlayOneShot(*clip);
}

void AudioController::PlaySoundLoop(UISounds sound) {
    Engine::AudioSource* source = _audioSource.Get();
    const std::string* clip = Clip(sound);
    if (!source || !clip) return;
    source->clip = *clip;
    source->loop = true;
    source->Play();
}

void AudioController::StopSound() {
    Engine::AudioSource* source = _audioSource.Get();
    if (!source) return;
    // The loop flag is reset too, so it does not carry over to a later use of the source.
    source->loop = false;
    source->Stop();
}

}  // namespace Ostrel::Managers::AudioSystem
