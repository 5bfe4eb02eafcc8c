/*
 * Turns play and stop calls into requests to the runtime's platform, each tagged with this
 * source's id. Play and PlayOneShot pass CanPlay before Send; Stop skips that check, so OnDisable
 * can still end a loop. _loopPlaying and _loopClip remember the loop that was started, because
 * `loop` and `clip` may change while it sounds.
 */
#include "engine/media/AudioSource.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MasterVolume.hpp"

namespace Engine {

namespace {

std::uint64_t NextSourceId() {
    // Only uniqueness matters here, not ordering between threads, so relaxed order is enough.
    static std::atomic<std::uint64_t> next{1};  // 0 means "no source" to the platform
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

AudioSource::AudioSource() : _id(NextSourceId()) {}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      fadeSeconds(other.fadeSeconds),
      _id(NextSourceId()) {}

bool AudioSource::CanPlay(std::string_view clipName) const {
    // A missing clip is silence, as the sound tables expect, not an error.
    if (clipName.empty())
        return false;
    if (IsActiveAndEnabled())
        return true;
    Log::Warning("AUDIO: \"{}\" cannot play \"{}\": its audio source is disabled or its object inactive",
                 GetName(), clipName);
    return false;
}

void AudioSource::Send(AudioRequest::Kind kind, std::string_view clipName, float gain) {
    AudioRequest request;
    request.kind = kind;
    request.source = _id;
    request.clip = clipName;
    request.volume = Audio::ClampVolume(gain);
    // A negative or NaN fade becomes 0 and 25 becomes 10; PlayOnce keeps the request's default.
    if (kind != AudioRequest::Kind::PlayOnce)
        request.fadeSeconds = fadeSeconds > 0.0f ? std::min(fadeSeconds, 10.0f) : 0.0f;
    GetRuntime().GetPlatform().PlayAudio(request);
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    if (!CanPlay(clipName))
        return;
    // Clamped before scaling: volume 3 at scale 0.5 gives 0.5, not 1. Send clamps the product
    // again.
    Send(AudioRequest::Kind::PlayOnce, clipName, Audio::ClampVolume(volume) * volumeScale);
}

void AudioSource::Play() {
    // Runs before the check, so Play with an empty clip still ends a running loop.
    Stop();
    if (!CanPlay(clip))
        return;
    Send(loop ? AudioRequest::Kind::PlayLoop : AudioRequest::Kind::PlayOnce, clip, volume);
    _loopPlaying = loop;
    if (loop)
        _loopClip = clip;
}

void AudioSource::Stop() {
    if (!_loopPlaying)
        return;
    _loopPlaying = false;
    Send(AudioRequest::Kind::Stop, _loopClip, volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace Engine
