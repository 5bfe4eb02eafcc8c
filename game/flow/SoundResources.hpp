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
    std::vector<SFX> assets;
    void DescribeFields(Engine::FieldVisitor& f) { f("assets", assets); }

    // The clip of the first entry for `name`; nullptr when the table has none.
    const std::string* GetClip(UISounds name) const {
        for (const SFX& s : assets)
            if (s.name == name) return &s.clip;
        return nullptr;
    }
};

}  // namespace Ostrel::Managers::AudioSystem
