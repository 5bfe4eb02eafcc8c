#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Platform.hpp"

struct Mix_Chunk;

namespace Backends {

// The game's sound through SDL2_mixer. Clips are made by ClipSynth the first time they are asked for
// and kept. PlayOnce takes a free channel, so one-shots overlap; PlayLoop loops on a channel kept for
// its source until Stop (or the source's next PlayLoop); the master volume scales every channel, those
// playing included, and 0 silences them without stopping anything.
//
// Opening the device is left until Open, so that the window shows without waiting for it; requests
// made before are kept and played then. Without a sound device every request is dropped.
class AudioMixer {
public:
    static constexpr int kChannels = 32;

    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // False when there is no sound device (said once in the log).
    bool Open();
    bool IsOpen() const { return _open; }
    void Play(const Engine::AudioRequest& request);
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _master; }
    // The channel that loops for a source, or -1.
    int LoopChannel(std::uint64_t source) const;

private:
    Mix_Chunk* Clip(const std::string& name);
    int FreeChannel();
    void StopLoop(std::uint64_t source);

    bool _tried = false;
    bool _open = false;
    int _frequency = 44100;
    int _channels = kChannels;
    float _master = 1.0f;
    std::vector<Engine::AudioRequest> _waiting;
    std::unordered_map<std::string, Mix_Chunk*> _clips;
    std::unordered_map<std::uint64_t, int> _loops;
};

}  // namespace Backends
