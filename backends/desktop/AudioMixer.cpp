/*
 * Plays audio requests on SDL2_mixer channels, calling the library through function pointers found
 * at run time. Open does its work once: it loads the library, opens the device, hooks in the
 * limiter, starts the threads that make clips, then replays the requests kept so far. Play ends
 * the source's old loop where needed, gets the chunk from Clip and starts it on a channel from
 * FreeChannel. _loops ties sources to channels, and _clips owns the chunks until the destructor.
 * AfterMix runs on the sound thread, so the order of setting up and taking down matters.
 */
#include "backends/desktop/AudioMixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <type_traits>
#include <utility>

#include "backends/common/ClipSynth.hpp"
#include "backends/common/Limiter.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/MasterVolume.hpp"

namespace Backends {

namespace {

// Rounds to the mixer's whole steps, where MIX_MAX_VOLUME is 128: a clamped 0.7 gives 89.6 and is
// set as 90.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(Engine::Audio::ClampVolume(volume) * MIX_MAX_VOLUME));
}

// A fade's length as SDL2_mixer takes it; 0 (at once) for none, NaN or less than a millisecond.
int FadeMilliseconds(float seconds) {
    // The cap comes before the conversion to int, so a huge or infinite length becomes 10000 ms
    // instead of overflowing.
    return seconds > 0.001f ? static_cast<int>(std::lround(std::min(seconds, 10.0f) * 1000.0f)) : 0;
}

}  // namespace

// The few functions of SDL2_mixer the game calls, looked up in the library once it is loaded.
struct AudioMixer::Functions {
    // decltype takes only the types from the SDL2_mixer header; no function is referenced, so the
    // program does not need the library in order to link or start.
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_FadeInChannelTimed) FadeInChannelTimed = nullptr;
    decltype(&::Mix_FadeOutChannel) FadeOutChannel = nullptr;
    decltype(&::Mix_SetPostMix) SetPostMix = nullptr;
};

AudioMixer::AudioMixer(std::string library) : _library(std::move(library)) {}

AudioMixer::~AudioMixer() {
    // The hook is removed first, so the sound thread stops using _limiter before it is destroyed.
    // Channels are halted before their chunks are freed, and the library is unloaded last because
    // the calls above run its code. Futures left in _making are destroyed after this body, and
    // each waits for its thread to finish.
    if (_open) {
        _mix->SetPostMix(nullptr, nullptr);
        _mix->HaltChannel(-1);
        for (auto& [name, chunk] : _clips)
            _mix->FreeChunk(chunk);
        _mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (_handle)
        SDL_UnloadObject(_handle);
}

bool AudioMixer::LoadMixer() {
    _handle = SDL_LoadObject(_library.c_str());
    if (!_handle) {
        Engine::Log::Warning("AUDIO: the sound library \"{}\" cannot be loaded ({}); the game runs silent",
                             _library, SDL_GetError());
        return false;
    }
    auto mix = std::make_unique<Functions>();
    const char* missing = nullptr;
    // Looks up one function and casts it to the type of the pointer it fills. Only the first name
    // not found is kept, for the warning.
    const auto find = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_LoadFunction(_handle, name));
        if (!function && !missing)
            missing = name;
    };
    find(mix->OpenAudio, "Mix_OpenAudio");
    find(mix->CloseAudio, "Mix_CloseAudio");
    find(mix->QuerySpec, "Mix_QuerySpec");
    find(mix->AllocateChannels, "Mix_AllocateChannels");
    find(mix->MasterVolume, "Mix_MasterVolume");
    find(mix->Volume, "Mix_Volume");
    find(mix->LoadWAV_RW, "Mix_LoadWAV_RW");
    find(mix->FreeChunk, "Mix_FreeChunk");
    find(mix->PlayChannelTimed, "Mix_PlayChannelTimed");
    find(mix->HaltChannel, "Mix_HaltChannel");
    find(mix->Playing, "Mix_Playing");
    find(mix->FadeInChannelTimed, "Mix_FadeInChannelTimed");
    find(mix->FadeOutChannel, "Mix_FadeOutChannel");
    find(mix->SetPostMix, "Mix_SetPostMix");
    if (missing) {
        Engine::Log::Warning(
            "AUDIO: the sound library \"{}\" has no {} (SDL2_mixer 2.6 or later is needed); "
            "the game runs silent",
            _library, missing);
        SDL_UnloadObject(_handle);
        // Cleared so that the destructor does not unload the library a second time.
        _handle = nullptr;
        return false;
    }
    // _mix is set only when every function was found, so code that runs while _open is true can
    // call any of them unchecked.
    _mix = std::move(mix);
    return true;
}

bool AudioMixer::Open() {
    // Later calls return the first result. After a failure _tried stays true and _open false,
    // which makes Play drop requests instead of keeping them.
    if (_tried)
        return _open;
    _tried = true;
    if (!LoadMixer()) {
        _waiting.clear();
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Engine::Log::Warning("AUDIO: no sound ({}); the game runs silent", SDL_GetError());
        _waiting.clear();
        return false;
    }
    // Mixed in floats, so that sounds summed past full scale are not cut off while they are added up;
    // the limiter after the mix brings them under it (SDL converts to the device's own format).
    if (_mix->OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        Engine::Log::Warning("AUDIO: no sound device ({}); the game runs silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _waiting.clear();
        return false;
    }
    // Must be true before the kept requests are replayed below, since Play would otherwise drop
    // them.
    _open = true;
    Uint16 format = 0;
    int outputChannels = 0;
    // The device may run at another rate than the one asked for; clips are made at the rate read
    // here, so they match the mix.
    _mix->QuerySpec(&_frequency, &format, &outputChannels);
    _channels = _mix->AllocateChannels(kChannels);
    if (format == AUDIO_F32SYS) {
        // Made before the hook is set, because the sound thread may call AfterMix as soon as it is
        // registered. AfterMix reads the stream as floats, so it is hooked in only for this
        // format.
        _limiter = std::make_unique<Limiter>(_frequency, outputChannels);
        _mix->SetPostMix(&AudioMixer::AfterMix, this);
    } else {
        Engine::Log::Warning("AUDIO: the sound device mixes in format {:#x}, not floats; loud moments may clip",
                             format);
    }
    // Applies a master volume that was set before the device was open.
    _mix->MasterVolume(MixVolume(_master));
    try {
        for (const std::string_view recipe : ClipSynth::RecipeNames())
            _making.emplace(recipe, std::async(std::launch::async, [recipe, frequency = _frequency] {
                                return ClipSynth::EncodeWav(ClipSynth::Make(recipe, frequency));
                            }));
    } catch (const std::system_error& e) {
        // No thread to spare: the rest are made when first played.
        Engine::Log::Info("AUDIO: the sounds are made as they are first played ({})", e.what());
    }
    std::vector<Engine::AudioRequest> waiting;
    waiting.swap(_waiting);
    // Replayed in the order they came, so a PlayLoop followed by a Stop for the same source ends
    // stopped.
    for (const Engine::AudioRequest& r : waiting)
        Play(r);
    return true;
}

// Chunks are kept by full name but prepared clips by recipe. If "sounds/click" is asked for first,
// it takes the prepared click; a later "click" finds neither and is made on the spot.
Mix_Chunk* AudioMixer::Clip(const std::string& name) {
    if (auto it = _clips.find(name); it != _clips.end())
        return it->second;
    std::vector<std::uint8_t> wav;
    if (const std::string_view recipe = ClipSynth::RecipeOf(name); !recipe.empty()) {
        if (auto making = _making.find(std::string(recipe)); making != _making.end()) {
            // Blocks until the thread is done. A future gives its result only once, so the entry
            // is erased.
            wav = making->second.get();
            _making.erase(making);
        }
    } else {
        Engine::Log::Info("AUDIO: no sound made for \"{}\"; it plays as a short blip", name);
    }
    if (wav.empty())
        wav = ClipSynth::EncodeWav(ClipSynth::Make(name, _frequency));
    // The loader decodes into memory of its own and closes the stream (the 1), so wav may go when
    // this method returns.
    Mix_Chunk* chunk = _mix->LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk)
        Engine::Log::Error("AUDIO: the sound \"{}\" cannot be loaded: {}", name, Mix_GetError());
    // A failed load is stored as null too, so the error is logged once per name and Play skips
    // that clip from then on.
    _clips.emplace(name, chunk);
    return chunk;
}

// Returns the lowest idle channel, or -1. A channel listed in _loops is passed over whatever
// Playing says: with a loop on 0 and a one-shot sounding on 1, the result is 2.
int AudioMixer::FreeChannel() {
    for (int ch = 0; ch < _channels; ++ch) {
        const bool looping =
            std::any_of(_loops.begin(), _loops.end(), [&](const auto& l) { return l.second == ch; });
        if (!looping && !_mix->Playing(ch))
            return ch;
    }
    return -1;
}

// Gives -1 as soon as StopLoop has run, even while the old loop is still fading out.
int AudioMixer::LoopChannel(std::uint64_t source) const {
    const auto it = _loops.find(source);
    return it == _loops.end() ? -1 : it->second;
}

void AudioMixer::StopLoop(std::uint64_t source, float fadeSeconds) {
    if (auto it = _loops.find(source); it != _loops.end()) {
        // A loop fading out keeps its channel busy until it is silent, and no longer belongs to its source.
        // SDL2_mixer does not fade a channel whose volume is still 0 (a swell that has just begun);
        // that one, silent anyway, is halted.
        const int ms = FadeMilliseconds(fadeSeconds);
        if (ms <= 0 || _mix->FadeOutChannel(it->second, ms) == 0)
            _mix->HaltChannel(it->second);
        _loops.erase(it);
    }
}

void AudioMixer::AfterMix(void* self, std::uint8_t* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(self);
    // length is in bytes: 1024 stereo frames arrive as 8192 bytes, which are 2048 samples.
    if (mixer->_limiter && length > 0)
        mixer->_limiter->Process(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
}

void AudioMixer::Play(const Engine::AudioRequest& request) {
    if (!_open) {
        if (!_tried)
            _waiting.push_back(request);
        return;
    }
    using Kind = Engine::AudioRequest::Kind;
    // Comes before the test for an empty clip, so a PlayLoop without a clip just ends the source's
    // loop. The old loop fades out over the new request's fade.
    if (request.kind == Kind::Stop || request.kind == Kind::PlayLoop)
        StopLoop(request.source, request.fadeSeconds);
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
    _mix->Volume(channel, MixVolume(request.volume));
    const bool loop = request.kind == Kind::PlayLoop;
    // One-shots ignore the request's fade and start at full volume.
    const int fadeMs = loop ? FadeMilliseconds(request.fadeSeconds) : 0;
    // A loop count of -1 repeats until stopped and 0 plays once; the final -1 sets no time limit.
    const int started = fadeMs > 0 ? _mix->FadeInChannelTimed(channel, chunk, -1, fadeMs, -1)
                                   : _mix->PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1);
    if (started < 0) {
        Engine::Log::Warning("AUDIO: \"{}\" cannot be played: {}", request.clip, Mix_GetError());
        return;
    }
    // Recorded only once the loop has started, so a failed start does not reserve a channel.
    if (loop)
        _loops[request.source] = channel;
}

void AudioMixer::SetMasterVolume(float volume) {
    // Kept even while the device is closed; Open applies it later.
    _master = Engine::Audio::ClampVolume(volume);
    if (_open)
        _mix->MasterVolume(MixVolume(_master));
}

}  // namespace Backends
