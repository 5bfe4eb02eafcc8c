/*
 * Describes the obstacle table and an obstacle's kind to the engine's field visitors, and checks
 * the table, throwing at the first entry that cannot be used.
 */
#include "game/foundation/ObstaclesResources.hpp"

#include <spdlog/fmt/fmt.h>

namespace Ostrel::Data {

void ObstaclePrefabByType::DescribeFields(Engine::FieldVisitor& f) {
    f("type", type);
    f("prefab", prefab);
}

void ObstaclesResources::DescribeFields(Engine::FieldVisitor& f) {
    f("obstacles", obstacles);
}

void ObstaclesResources::Validate() const {
    // Looked up entry by entry for every object placed: a table is a handful of entries.
    if (obstacles.size() > MaxEntries)
        throw Engine::FieldError(
            fmt::format("\"obstacles\" holds {} entries, more than {}", obstacles.size(), MaxEntries));
    // An empty table passes, as does one that repeats a kind or leaves one out.
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        const ObstaclePrefabByType& entry = obstacles[i];
        // Data may give a number that has no name: 5 is refused, since the kinds run from 0 to 4.
        // Tested first, so that the prefab message can name the kind.
        if (!IsDefined(entry.type))
            throw Engine::FieldError(fmt::format("entry {}: type {} is not an obstacle kind (0 to {})", i + 1,
                                                 static_cast<int>(entry.type),
                                                 Engine::EnumNames<ObstacleType>::names.size() - 1));
        if (!entry.prefab)
            throw Engine::FieldError(
                fmt::format("entry {} ({}): prefab names no template", i + 1, EnumLabel(entry.type)));
    }
}

void Obstacle::DescribeFields(Engine::FieldVisitor& f) {
    f("Type", Type);
}

}  // namespace Ostrel::Data
