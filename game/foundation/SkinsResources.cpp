/*
 * Describes the skin table's fields under the names they are read by, and checks a filled table.
 * Validate stops at the first broken rule by throwing FieldError, so a table that passes has at
 * most MaxEntries entries, each with a defined skin and a template.
 */
#include "game/foundation/SkinsResources.hpp"

#include <spdlog/fmt/fmt.h>

namespace Ostrel::Data {

void SkinPrefabByType::DescribeFields(Engine::FieldVisitor& f) {
    f("skin", skin);
    f("playerPrefab", playerPrefab);
}

void SkinsResources::DescribeFields(Engine::FieldVisitor& f) {
    f("bulletSkins", bulletSkins);
}

void SkinsResources::Validate() const {
    // Looked up entry by entry for every object placed: a table is a handful of entries.
    if (bulletSkins.size() > MaxEntries)
        throw Engine::FieldError(
            fmt::format("\"bulletSkins\" holds {} entries, more than {}", bulletSkins.size(), MaxEntries));
    for (std::size_t i = 0; i < bulletSkins.size(); ++i) {
        const SkinPrefabByType& entry = bulletSkins[i];
        // The skin is checked before the template, so EnumLabel below only gets a defined value.
        // Messages count from one: index 0 is "entry 1".
        if (!IsDefined(entry.skin))
            throw Engine::FieldError(fmt::format("entry {}: skin {} is not a skin (0 to {})", i + 1,
                                                 static_cast<int>(entry.skin),
                                                 Engine::EnumNames<Skin>::names.size() - 1));
        if (!entry.playerPrefab)
            throw Engine::FieldError(
                fmt::format("entry {} ({}): playerPrefab names no template", i + 1, EnumLabel(entry.skin)));
    }
}

}  // namespace Ostrel::Data
