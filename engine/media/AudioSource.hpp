#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/Platform.hpp"

namespace Engine {

// A speaker on an object. Clips are named sounds of the designer data (the backend finds the file);
// every request goes to Platform::PlayAudio with this source's id, which stays the same for the
// source's life and differs from every other source's.
//
// What the backend is asked for, per call:
//   PlayOneShot(c)  PlayOnce c, volume × scale: plays to its end, overlapping everything else.
//   Play()          Stop (when a loop of this source plays), then PlayLoop `clip` when `loop` is on,
//                   else PlayOnce `clip`. A Stop ends what the source itself plays (its loop); one-shots
//                   play out.
//   Stop()          Stop, when a loop of this source plays.
// Loops swell in and Stops fade out over `fadeSeconds`, so a Play of a new loop over an old one is a
// crossfade.
// Requests are sent whatever the master volume; at volume 0 the backend mixes them silently, so a
// loop started during silence is heard once the volume comes back.
//
// IsPlaying is exact for loops only: clip lengths are the backend's, so a non-looping Play counts as
// finished at once. A source that is disabled, or whose object is switched off, stops its loop; it
// does not play while disabled (the request is dropped with a warning).
class AudioSource final : public Component {
public:
    AudioSource();
    // Copies the designer data; the copy is a new source with its own id, not playing.
    AudioSource(const AudioSource& other);

    std::uint64_t GetSourceId() const { return _id; }

    void PlayOneShot(std::string_view clipName, float volumeScale = 1.0f);
    void Play();
    void Stop();
    bool IsPlaying() const { return _loopPlaying; }

    void DescribeFields(FieldVisitor& f) override {
        f("clip", clip);
        f("volume", volume, Range(0.0f, 1.0f));
        f("loop", loop);
        f("playOnAwake", playOnAwake);
        f("fadeSeconds", fadeSeconds, Range(0.0f, 10.0f));
    }

    // Scene data; volume and loop take effect at the next Play.
    std::string clip;
    float volume = 1.0f;  // 0 to 1
    bool loop = false;
    bool playOnAwake = false;  // plays `clip` each time the source becomes enabled on an active object
    float fadeSeconds = 0.0f;  // a loop's swell in and fade out; 0: at once

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CanPlay(std::string_view clipName) const;
    void Send(AudioRequest::Kind kind, std::string_view clipName, float gain);

    std::uint64_t _id;
    bool _loopPlaying = false;
    std::string _loopClip;
};

}  // namespace Engine
