#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.hpp"
#include "game/flow/UISounds.hpp"

namespace Ostrel::Managers::AudioSystem {

// One entry of the sound table: a sound, the clip that plays for it, and how loud (0 to 1) beside the
// others: the clips all peak alike, so the table is where the effects are balanced and the music is set
// under them.
struct SFX {
    UISounds name = UISounds::Fireworks;
    std::string clip;
    float volume = 1.0f;
    void DescribeFields(Engine::FieldVisitor& f) {
        f("name", name);
        f("clip", clip);
        f("volume", volume, Engine::Range(0.0f, 1.0f));
    }
};

// The designer's sound table (data/audio/SoundResources.json).
struct SoundResources {
    // The bounds Validate keeps the table in: a lookup walks it for every sound played.
    static constexpr std::size_t MaxEntries = 64;
    static constexpr std::size_t MaxClipName = 256;

    std::vector<SFX> assets;
    // Seconds one music fades into the next (and out, when the sound is switched off).
    float musicFadeSeconds = 1.0f;
    // The shaving buzz goes on this long (real seconds) after the last hair cut while the blade stays
    // down, so a row of hairs is one buzz, not a stutter.
    float shaveHoldSeconds = 0.3f;
    void DescribeFields(Engine::FieldVisitor& f) {
        f("assets", assets);
        f("musicFadeSeconds", musicFadeSeconds, Engine::Range(0.0f, 10.0f));
        f("shaveHoldSeconds", shaveHoldSeconds, Engine::Range(0.0f, 5.0f));
    }
    void Validate() const {
        if (assets.size() > MaxEntries)
            throw Engine::FieldError("\"assets\" holds " + std::to_string(assets.size()) +
                                     " entries, more than " + std::to_string(MaxEntries));
        for (std::size_t i = 0; i < assets.size(); ++i)
            if (assets[i].clip.size() > MaxClipName)
                throw Engine::FieldError("\"assets\" element " + std::to_string(i) + ": \"clip\" is " +
                                         std::to_string(assets[i].clip.size()) + " bytes long, more than " +
                                         std::to_string(MaxClipName));
    }

    // The first entry for `name`; nullptr when the table has none.
    const SFX* Find(UISounds name) const {
        for (const SFX& s : assets)
            if (s.name == name) return &s;
        return nullptr;
    }
    // The clip of the first entry for `name`; nullptr when the table has none.
    const std::string* GetClip(UISounds name) const {
        const SFX* s = Find(name);
        return s ? &s->clip : nullptr;
    }
};

}  // namespace Ostrel::Managers::AudioSystem
