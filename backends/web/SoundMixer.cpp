#include "backends/web/SoundMixer.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/media/MasterVolume.hpp"

namespace Backends {

using Kind = Engine::AudioRequest::Kind;

void SoundMixer::Attach(std::unique_ptr<SoundVoices> voices) {
    _voices = std::move(voices);
    _loops.clear();
    if (!_voices)
        return;
    _voices->SetOutputGain(OutputGain());
    std::map<std::uint64_t, Engine::AudioRequest> waiting;
    waiting.swap(_waitingLoops);
    for (const auto& [source, request] : waiting)
        Play(request);
}

int SoundMixer::FreeVoice() const {
    for (int v = 0; v < _voices->Count(); ++v) {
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

void SoundMixer::StopLoop(std::uint64_t source) {
    if (auto it = _loops.find(source); it != _loops.end()) {
        _voices->Stop(it->second);
        _loops.erase(it);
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
    if (request.kind == Kind::Stop || request.kind == Kind::PlayLoop)
        StopLoop(request.source);
    if (request.kind == Kind::Stop || request.clip.empty())
        return;
    const int voice = FreeVoice();
    if (voice < 0) {
        Engine::Log::Warning("AUDIO: all {} voices are busy; \"{}\" is not played", _voices->Count(),
                             request.clip);
        return;
    }
    const bool loop = request.kind == Kind::PlayLoop;
    if (!_voices->Play(voice, request.clip, loop, Engine::Audio::ClampVolume(request.volume)))
        return;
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
