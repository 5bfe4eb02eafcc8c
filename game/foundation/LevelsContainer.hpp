#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.hpp"
#include "game/foundation/RoadSector.hpp"

namespace Ostrel::Data {

// One level: the sectors of its main road, in road order.
struct LevelData {
    LevelData() = default;
    // A level made in code rather than read from the levels file.
    explicit LevelData(std::vector<RoadSector> roadSectors);

    // A designer's label; the game does not read it.
    std::string LevelName = "Level_1";
    std::vector<RoadSector> RoadSectors;

    void DescribeFields(Engine::FieldVisitor& f);
};

// The ordered levels of the game (data/levels/Levels.json); level number n is element n - 1.
class LevelsContainer {
public:
    const std::vector<Data::LevelData>& LevelData() const { return levels; }

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses an empty list and any sector that could not be laid out, naming the level and the sector.
    void Validate() const;

    std::vector<Data::LevelData> levels;
};

}  // namespace Ostrel::Data
