/*
 * Describes the levels for reading and checks them as a whole. The check goes through every sector
 * of every level in order and stops at the first one refused.
 */
#include "game/foundation/LevelsContainer.hpp"

#include <spdlog/fmt/fmt.h>

namespace Ostrel::Data {

LevelData::LevelData(std::vector<RoadSector> roadSectors)
    : LevelName("Random Level"), RoadSectors(std::move(roadSectors)) {}

void LevelData::DescribeFields(Engine::FieldVisitor& f) {
    f("LevelName", LevelName);
    f("RoadSectors", RoadSectors);
}

void LevelsContainer::DescribeFields(Engine::FieldVisitor& f) {
    f("levels", levels);
}

void LevelsContainer::Validate() const {
    if (levels.empty())
        throw Engine::FieldError("\"levels\" is empty: the game needs at least one level");
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const Data::LevelData& level = levels[l];
        // A level without sectors passes, as the loop has nothing to check.
        for (std::size_t s = 0; s < level.RoadSectors.size(); ++s) {
            try {
                level.RoadSectors[s].Validate();
            } catch (const Engine::FieldError& e) {
                // The sector's own message does not say where it stands, so the place is put in
                // front, counted from 1: levels[0], RoadSectors[2] reads as level 1, sector 3.
                throw Engine::FieldError(
                    fmt::format("level {} \"{}\", sector {}: {}", l + 1, level.LevelName, s + 1, e.what()));
            }
        }
    }
}

}  // namespace Ostrel::Data
