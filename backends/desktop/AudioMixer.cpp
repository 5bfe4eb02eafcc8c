#include "backends/desktop/AudioMixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "backends/desktop/ClipSynth.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/MasterVolume.hpp"

namespace Backends {

namespace {

int MixVolume(float volume) {
    return static_cast<int>(std::lround(Engine::Audio::ClampVolume(volume) * MIX_MAX_VOLUME));
}

}  // namespace

AudioMixer::~AudioMixer() {
    if (!_open)
        return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : _clips)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::Open() {
    if (_tried)
        return _open;
    _tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Engine::Log::Warning("AUDIO: no sound ({}); the game runs silent", SDL_GetError());
        _waiting.clear();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Engine::Log::Warning("AUDIO: no sound device ({}); the game runs silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _waiting.clear();
        return false;
    }
    _open = true;
    Mix_QuerySpec(&_frequency, nullptr, nullptr);
    _channels = Mix_AllocateChannels(kChannels);
    Mix_MasterVolume(MixVolume(_master));
    std::vector<Engine::AudioRequest> waiting;
    waiting.swap(_waiting);
    for (const Engine::AudioRequest& r : waiting)
        Play(r);
    return true;
}

Mix_Chunk* AudioMixer::Clip(const std::string& name) {
    if (auto it = _clips.find(name); it != _clips.end())
        return it->second;
    if (!ClipSynth::HasRecipe(name))
        Engine::Log::Info("AUDIO: no sound made for \"{}\"; it plays as a short blip", name);
    const std::vector<std::uint8_t> wav = ClipSynth::EncodeWav(ClipSynth::Make(name, _frequency));
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk)
        Engine::Log::Error("AUDIO: the sound \"{}\" cannot be loaded: {}", name, Mix_GetError());
    _clips.emplace(name, chunk);
    return chunk;
}

int AudioMixer::FreeChannel() {
    for (int ch = 0; ch < _channels; ++ch) {
        const bool looping =
            std::any_of(_loops.begin(), _loops.end(), [&](const auto& l) { return l.second == ch; });
        if (!looping && !Mix_Playing(ch))
            return ch;
    }
    return -1;
}

int AudioMixer::LoopChannel(std::uint64_t source) const {
    const auto it = _loops.find(source);
    return it == _loops.end() ? -1 : it->second;
}

void AudioMixer::StopLoop(std::uint64_t source) {
    if (auto it = _loops.find(source); it != _loops.end()) {
        Mix_HaltChannel(it->second);
        _loops.erase(it);
    }
}

void AudioMixer::Play(const Engine::AudioRequest& request) {
    if (!_open) {
        if (!_tried)
            _waiting.push_back(request);
        return;
    }
    using Kind = Engine::AudioRequest::Kind;
    if (request.kind == Kind::Stop || request.kind == Kind::PlayLoop)
        StopLoop(request.source);
    if (request.kind == Kind::Stop || request.clip.empty())
        return;
    Mix_Chunk* chunk = Clip(request.clip);
    if (!chunk)
        return;
    const int channel = FreeChannel();
    if (channel < 0) {
        Engine::Log::Warning("AUDIO: all {} channels are busy; \"{}\" is not played", _channels,
                             request.clip);
        return;
    }
    // The volume is set before the clip starts, so its first samples are already at it.
    Mix_Volume(channel, MixVolume(request.volume));
    const bool loop = request.kind == Kind::PlayLoop;
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Engine::Log::Warning("AUDIO: \"{}\" cannot be played: {}", request.clip, Mix_GetError());
        return;
    }
    if (loop)
        _loops[request.source] = channel;
}

void AudioMixer::SetMasterVolume(float volume) {
    _master = Engine::Audio::ClampVolume(volume);
    if (_open)
        Mix_MasterVolume(MixVolume(_master));
}

}  // namespace Backends
