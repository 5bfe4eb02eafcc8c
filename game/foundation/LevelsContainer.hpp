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
    // The bounds Validate keeps a levels file in. Every hair and obstacle of a level is an object of
    // the scene, built at once behind the loading window; the main path is rebuilt once per sector.
    static constexpr std::size_t MaxLevels = 1000;
    static constexpr std::size_t MaxSectors = 50;    // per level
    static constexpr long MaxObjects = 3000;         // hairs, acne and tori per level
    static constexpr double MaxRoadLength = 5000.0;  // world units per level

    const std::vector<Data::LevelData>& LevelData() const { return levels; }

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses an empty list, any sector that could not be laid out, and a file or a level over the
    // bounds above, naming the level and the sector.
    void Validate() const;

    std::vector<Data::LevelData> levels;
};

}  // namespace Ostrel::Data
