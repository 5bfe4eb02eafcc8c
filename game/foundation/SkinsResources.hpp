#pragma once

#include <vector>

#include "engine/core/Fields.hpp"
#include "game/foundation/GameEnums.hpp"

namespace Ostrel::Data {

// One skin and the template of the player's tool model for it.
struct SkinPrefabByType {
    Skin skin = Skin::Chainsaw;
    Engine::Ref<Engine::GameObject> playerPrefab;

    void DescribeFields(Engine::FieldVisitor& f);
};

// Skin to player-model template table (data/tables/Skins.json). Lookups take the first entry of a skin.
struct SkinsResources {
    static constexpr std::size_t MaxEntries = 64;
    std::vector<SkinPrefabByType> bulletSkins;

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses entries with an unknown skin or without a template.
    void Validate() const;
};

}  // namespace Ostrel::Data
