#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Platform.hpp"

struct Mix_Chunk;

namespace Backends {

class Limiter;

// The game's sound through SDL2_mixer. Clips are made by ClipSynth the first time they are asked for
// and kept. PlayOnce takes a free channel, so one-shots overlap; PlayLoop loops on a channel kept for
// its source until Stop (or the source's next PlayLoop), swelling in and fading out over the request's
// fade (a loop fading out keeps its channel until silent, so a source's next loop crossfades with it);
// the master volume scales every channel, those playing included, and 0 silences them without stopping
// anything. The channels are mixed in floats and a limiter after the mix keeps the sum under full scale,
// so many sounds at once are turned down, never clipped.
//
// The clips are slow to make (the music takes frames), so Open starts making every recipe's clip beside
// the game; a clip asked for before its own is done waits for it, one asked for later is only loaded.
//
// Opening the device is left until Open, so that the window shows without waiting for it; requests
// made before are kept and played then. SDL2_mixer itself is loaded by Open too (it pulls in a dozen
// decoder libraries the game never uses, which a window that only shows its first frame need not map).
// Without the library or a sound device every request is dropped.
class AudioMixer {
public:
    static constexpr int kChannels = 32;
    static constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

    // `library`: the SDL2_mixer shared library to load (its soname, or a path).
    explicit AudioMixer(std::string library = kMixerLibrary);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // False when SDL2_mixer cannot be loaded or there is no sound device (said once in the log).
    bool Open();
    bool IsOpen() const { return _open; }
    void Play(const Engine::AudioRequest& request);
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _master; }
    // The channel that loops for a source, or -1.
    int LoopChannel(std::uint64_t source) const;

private:
    struct Functions;

    bool LoadMixer();
    Mix_Chunk* Clip(const std::string& name);
    int FreeChannel();
    void StopLoop(std::uint64_t source, float fadeSeconds);
    // SDL2_mixer's hook after all channels are mixed (on the sound thread).
    static void AfterMix(void* self, std::uint8_t* stream, int length);

    std::string _library;
    void* _handle = nullptr;
    std::unique_ptr<Functions> _mix;
    std::unique_ptr<Limiter> _limiter;  // used on the sound thread only, once the device is open
    bool _tried = false;
    bool _open = false;
    int _frequency = 44100;
    int _channels = kChannels;
    float _master = 1.0f;
    std::vector<Engine::AudioRequest> _waiting;
    std::unordered_map<std::string, Mix_Chunk*> _clips;
    // Every recipe's clip as a WAV file, by recipe name, each made on a thread of its own from Open on;
    // taken (and loaded) when first asked for.
    std::unordered_map<std::string, std::future<std::vector<std::uint8_t>>> _making;
    std::unordered_map<std::uint64_t, int> _loops;
};

}  // namespace Backends
