#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.hpp"
#include "game/flow/UISounds.hpp"

namespace Ostrel::Managers::AudioSystem {

// One entry of the sound table: a sound and the clip that plays for it.
struct SFX {
    UISounds name = UISounds::Fireworks;
    std::string clip;
    void DescribeFields(Engine::FieldVisitor& f) {
        f("name", name);
        f("clip", clip);
    }
};

// The designer's sound table (data/audio/SoundResources.json).
struct SoundResources {
    // The bounds Validate keeps the table in: a lookup walks it for every sound played.
    static constexpr std::size_t MaxEntries = 64;
    static constexpr std::size_t MaxClipName = 256;

    std::vector<SFX> assets;
    void DescribeFields(Engine::FieldVisitor& f) { f("assets", assets); }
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

    // The clip of the first entry for `name`; nullptr when the table has none.
    const std::string* GetClip(UISounds name) const {
        for (const SFX& s : assets)
            if (s.name == name) return &s.clip;
        return nullptr;
    }
};

}  // namespace Ostrel::Managers::AudioSystem
