/*
 * Describes levels to the engine's field visitors and checks a whole list against the bounds of
 * its class. Validate works from the outside in: the list's size, then for each level its sector
 * count, its sectors one by one, and last the sums over them. It throws Engine::FieldError at the
 * first bound broken and changes no value.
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
    if (levels.size() > MaxLevels)
        throw Engine::FieldError(
            fmt::format("\"levels\" holds {} levels, more than {}", levels.size(), MaxLevels));
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const Data::LevelData& level = levels[l];
        // Runs only when a message is needed, so a list that passes formats no text. Numbers count
        // from 1, as level numbers do: element 0 is level 1.
        const auto where = [&] { return fmt::format("level {} \"{}\"", l + 1, level.LevelName); };
        if (level.RoadSectors.size() > MaxSectors)
            throw Engine::FieldError(fmt::format("{}: \"RoadSectors\" holds {} sectors, more than {}",
                                                 where(), level.RoadSectors.size(), MaxSectors));
        long objects = 0;
        double length = 0.0;
        for (std::size_t s = 0; s < level.RoadSectors.size(); ++s) {
            const RoadSector& sector = level.RoadSectors[s];
            try {
                sector.Validate();
            } catch (const Engine::FieldError& e) {
                throw Engine::FieldError(fmt::format("{}, sector {}: {}", where(), s + 1, e.what()));
            }
            // Added only once the sector has passed its own check. The cast makes the whole
            // addition long. Three sectors of 1000 hairs reach 3000 and pass; one object more is
            // refused below.
            objects += static_cast<long>(sector.HairsCount) + sector.AcneCount + sector.TorusCount;
            length += sector.SectorLenght;
        }
        if (objects > MaxObjects)
            throw Engine::FieldError(
                fmt::format("{}: \"HairsCount\", \"AcneCount\" and \"TorusCount\" of its sectors add up to "
                            "{} objects, more "
                            "than the {} a level may hold",
                            where(), objects, MaxObjects));
        if (length > MaxRoadLength)
            throw Engine::FieldError(
                fmt::format("{}: \"SectorLenght\" of its sectors adds up to a road of {}, longer than {}",
                            where(), length, MaxRoadLength));
    }
}

}  // namespace Ostrel::Data
