#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // Changes the volume of what `voice` plays, at once.
    virtual void SetVolume(int voice, float volume) = 0;
    // The gain over everything the device plays, sounds already playing included.
    virtual void SetOutputGain(float gain) = 0;
};

// The game's sound requests on a page, as the desktop's AudioMixer plays them: a one-shot takes a free
// voice, so one-shots overlap; a loop keeps a voice for its source until Stop (or the source's next
// loop), swelling in and fading out over the request's fade (a loop fading out keeps its voice until
// silent, so a source's next loop crossfades with it; the fades move with Tick, once a frame); the master
// volume scales every voice, those playing included, and 0 silences them without stopping anything. A
// hidden page is muted the same way.
//
// A browser lets a page make sound only after the player has touched it, so the device comes later
// (Attach). Until then the loops asked for are kept and start with the device; one-shots are dropped,
// since they belong to a moment that has passed by the time anything could be heard.
class SoundMixer {
public:
    void Attach(std::unique_ptr<SoundVoices> voices);
    bool Attached() const { return _voices != nullptr; }
    void Play(const Engine::AudioRequest& request);
    // Moves the fades on to `now` (seconds of the page's clock, never decreasing).
    void Tick(double now);
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _master; }
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }
    float OutputGain() const { return _muted ? 0.0f : _master; }
    // The voice that loops for a source, or -1.
    int LoopVoice(std::uint64_t source) const;

private:
    struct Fade {
        float from = 0.0f;
        float to = 0.0f;
        double start = 0.0;
        double seconds = 0.0;
        bool stopAtEnd = false;
    };

    int FreeVoice() const;
    void StopLoop(std::uint64_t source, float fadeSeconds);
    void StartFade(int voice, float to, float seconds, bool stopAtEnd);

    std::unique_ptr<SoundVoices> _voices;
    float _master = 1.0f;
    bool _muted = false;
    std::map<std::uint64_t, int> _loops;
    std::map<int, Fade> _fades;   // by voice
    std::vector<float> _volumes;  // each voice's volume now
    double _now = 0.0;
    // Before the device: the loop each source wants (its last PlayLoop not yet stopped).
    std::map<std::uint64_t, Engine::AudioRequest> _waitingLoops;
};

}  // namespace Backends
