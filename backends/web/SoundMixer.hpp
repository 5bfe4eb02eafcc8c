#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Platform.hpp"

namespace Backends {

// The voices of a sound device: a fixed number of players, each playing one clip at a time.
class SoundVoices {
public:
    virtual ~SoundVoices() = default;
    virtual int Count() const = 0;
    virtual bool IsPlaying(int voice) const = 0;
    // Starts `clip` on `voice` from its beginning at `volume` (0 to 1), looping or once; false when it
    // cannot be played (said in the log by the device).
    virtual bool Play(int voice, const std::string& clip, bool loop, float volume) = 0;
    virtual void Stop(int voice) = 0;
    // The gain over everything the device plays, sounds already playing included.
    virtual void SetOutputGain(float gain) = 0;
};

// The game's sound requests on a page, as the desktop's AudioMixer plays them: a one-shot takes a free
// voice, so one-shots overlap; a loop keeps a voice for its source until Stop (or the source's next
// loop); the master volume scales every voice, those playing included, and 0 silences them without
// stopping anything. A hidden page is muted the same way.
//
// A browser lets a page make sound only after the player has touched it, so the device comes later
// (Attach). Until then the loops asked for are kept and start with the device; one-shots are dropped,
// since they belong to a moment that has passed by the time anything could be heard.
class SoundMixer {
public:
    void Attach(std::unique_ptr<SoundVoices> voices);
    bool Attached() const { return _voices != nullptr; }
    void Play(const Engine::AudioRequest& request);
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _master; }
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }
    float OutputGain() const { return _muted ? 0.0f : _master; }
    // The voice that loops for a source, or -1.
    int LoopVoice(std::uint64_t source) const;

private:
    int FreeVoice() const;
    void StopLoop(std::uint64_t source);

    std::unique_ptr<SoundVoices> _voices;
    float _master = 1.0f;
    bool _muted = false;
    std::map<std::uint64_t, int> _loops;
    // Before the device: the loop each source wants (its last PlayLoop not yet stopped).
    std::map<std::uint64_t, Engine::AudioRequest> _waitingLoops;
};

}  // namespace Backends
