#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::Data {

// One stretch of the main road with its own hairs and obstacles. Objects are laid from the sector's start,
// a row of hairs, then a row of obstacles, and so on, each object one drawn gap beyond the last, until the
// counts are used up or the sector's usable length runs out. Row lengths are drawn from
// [min, max), or are min when max is not above it. The field names are the data files' own.
struct RoadSector {
    // The bounds that Validate keeps the values in: a sector's length and the gap between objects in
    // world units, the counts and row lengths in objects.
    static constexpr float MaxLength = 1000.0f;
    static constexpr float MaxGap = 100.0f;
    static constexpr int MaxCount = 1000;

    // Shift every object of the sector forward by the placer's start offset.
    bool StartPositionOffset = false;
    float SectorLenght = 0.0f;
    // Bounds of the gap between two successive objects, both included.
    float minPosition = 0.5f;
    float maxPosition = 0.5f;
    int HairsCount = 0;
    int HairMinInRow = 0;
    int HairMaxInRow = 0;
    // Acne-class obstacles: acne or mole.
    int AcneCount = 0;
    int AcneMinInRow = 0;
    int AcneMaxInRow = 0;
    // Tori of any colour.
    int TorusCount = 0;
    int TorusMinInRow = 0;
    int TorusMaxInRow = 0;

    void DescribeFields(Engine::FieldVisitor& f);
    // Throws Engine::FieldError naming the field when the layout could not be made, in particular when a
    // kind with a positive count can only ever draw rows of 0: its count would never fall and the
    // layout would not end.
    void Validate() const;

    // The longest row that the bounds [min, max) can give.
    static int LongestRow(int minInRow, int maxInRow) {
        return maxInRow > minInRow ? maxInRow - 1 : minInRow;
    }
};

}  // namespace Ostrel::Data
