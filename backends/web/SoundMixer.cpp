/*
 * Turns sound requests into calls on numbered voices and keeps the state that the device does not:
 * which source loops on which voice, each voice's volume and the fades under way. Without a
 * device, Play only updates the waiting loops, and Attach replays them once voices arrive.
 * Afterwards Play picks a free voice, and Tick moves the fades and stops the voices that have
 * faded out. Master volume and mute act on the output gain alone, so they leave fades and voice
 * volumes untouched.
 */
#include "backends/web/SoundMixer.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/media/MasterVolume.hpp"

namespace Backends {

using Kind = Engine::AudioRequest::Kind;

void SoundMixer::Attach(std::unique_ptr<SoundVoices> voices) {
    _voices = std::move(voices);
    _loops.clear();
    _fades.clear();
    _volumes.clear();
    if (!_voices)
        return;
    _volumes.assign(static_cast<std::size_t>(std::max(0, _voices->Count())), 0.0f);
    _voices->SetOutputGain(OutputGain());
    std::map<std::uint64_t, Engine::AudioRequest> waiting;
    waiting.swap(_waitingLoops);
    for (const auto& [source, request] : waiting)
        Play(request);
}

int SoundMixer::FreeVoice() const {
    for (int v = 0; v < _voices->Count(); ++v) {
        // A voice held by a loop counts as taken whatever the device reports about it.
        const bool looping =
            std::any_of(_loops.begin(), _loops.end(), [&](const auto& l) { return l.second == v; });
        if (!looping && !_voices->IsPlaying(v))
            return v;
    }
    return -1;
}

int SoundMixer::LoopVoice(std::uint64_t source) const {
    const auto it = _loops.find(source);
    return it == _loops.end() ? -1 : it->second;
}

void SoundMixer::StopLoop(std::uint64_t source, float fadeSeconds) {
    if (auto it = _loops.find(source); it != _loops.end()) {
        if (fadeSeconds > 0.0f) {
            // The loop's entry goes at once, but the voice still plays, so FreeVoice passes over
            // it until the fade ends.
            StartFade(it->second, 0.0f, fadeSeconds, true);
        } else {
            _voices->Stop(it->second);
            // A fade left behind would go on changing the volume of the voice's next clip.
            _fades.erase(it->second);
        }
        _loops.erase(it);
    }
}

void SoundMixer::StartFade(int voice, float to, float seconds, bool stopAtEnd) {
    // Starting from the present volume avoids a jump when a loop is stopped in the middle of its
    // swell.
    const float from = _volumes[static_cast<std::size_t>(voice)];
    _fades[voice] = Fade{from, to, _now, static_cast<double>(std::min(seconds, 10.0f)), stopAtEnd};
}

void SoundMixer::Tick(double now) {
    _now = std::max(_now, now);
    if (!_voices)
        return;
    for (auto it = _fades.begin(); it != _fades.end();) {
        const Fade& f = it->second;
        const double t = f.seconds > 0.0 ? std::clamp((_now - f.start) / f.seconds, 0.0, 1.0) : 1.0;
        // A fade from 0.8 to 0 over 2 seconds has t = 0.25 after half a second, which gives a
        // volume of 0.6.
        const float volume = f.from + (f.to - f.from) * static_cast<float>(t);
        _volumes[static_cast<std::size_t>(it->first)] = volume;
        _voices->SetVolume(it->first, volume);
        if (t < 1.0) {
            ++it;
            continue;
        }
        if (f.stopAtEnd)
            _voices->Stop(it->first);
        it = _fades.erase(it);
    }
}

void SoundMixer::Play(const Engine::AudioRequest& request) {
    if (!_voices) {
        if (request.kind == Kind::Stop || (request.kind == Kind::PlayLoop && request.clip.empty()))
            _waitingLoops.erase(request.source);
        else if (request.kind == Kind::PlayLoop)
            _waitingLoops[request.source] = request;
        return;
    }
    // The source's old loop is let go before a voice is sought, so without a fade its voice can
    // serve the new loop straight away.
    if (request.kind == Kind::Stop || request.kind == Kind::PlayLoop)
        StopLoop(request.source, request.fadeSeconds);
    if (request.kind == Kind::Stop || request.clip.empty())
        return;
    const int voice = FreeVoice();
    if (voice < 0) {
        Engine::Log::Warning("AUDIO: all {} voices are busy; \"{}\" is not played", _voices->Count(),
                             request.clip);
        return;
    }
    const bool loop = request.kind == Kind::PlayLoop;
    const float volume = Engine::Audio::ClampVolume(request.volume);
    const bool swell = loop && request.fadeSeconds > 0.0f;
    _fades.erase(voice);
    if (!_voices->Play(voice, request.clip, loop, swell ? 0.0f : volume))
        return;
    _volumes[static_cast<std::size_t>(voice)] = swell ? 0.0f : volume;
    if (swell)
        StartFade(voice, volume, request.fadeSeconds, false);
    // Recorded only after the device accepted the clip, so a failed start does not reserve a
    // voice.
    if (loop)
        _loops[request.source] = voice;
}

void SoundMixer::SetMasterVolume(float volume) {
    _master = Engine::Audio::ClampVolume(volume);
    if (_voices)
        _voices->SetOutputGain(OutputGain());
}

void SoundMixer::SetMuted(bool muted) {
    _muted = muted;
    if (_voices)
        _voices->SetOutputGain(OutputGain());
}

}  // namespace Backends
