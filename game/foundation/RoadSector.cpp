/*
 * Maps one road sector's values to named fields and refuses values from which no layout could be
 * made. Validate bounds the length and the gap, then gathers the three object kinds into one table
 * so that the same checks serve hairs, acne and tori. Its last pass compares row bounds with
 * counts, once the single values are known to be in range. The first failed check throws, and the
 * sector itself is not changed.
 */
#include "game/foundation/RoadSector.hpp"

#include <spdlog/fmt/fmt.h>

#include "game/foundation/DataRanges.hpp"

namespace Ostrel::Data {

void RoadSector::DescribeFields(Engine::FieldVisitor& f) {
    f("StartPositionOffset", StartPositionOffset);
    f("SectorLenght", SectorLenght);
    f("minPosition", minPosition);
    f("maxPosition", maxPosition);
    f("HairsCount", HairsCount);
    f("HairMinInRow", HairMinInRow);
    f("HairMaxInRow", HairMaxInRow);
    f("AcneCount", AcneCount);
    f("AcneMinInRow", AcneMinInRow);
    f("AcneMaxInRow", AcneMaxInRow);
    f("TorusCount", TorusCount);
    f("TorusMinInRow", TorusMinInRow);
    f("TorusMaxInRow", TorusMaxInRow);
}

namespace {

template <class T>
void RequireNotNegative(const char* name, T value) {
    // T{} is zero in the value's own type, so one template serves the float lengths and the int
    // counts.
    if (value < T{})
        throw Engine::FieldError(fmt::format("{} must not be negative (it is {})", name, value));
}

// One object kind's values beside their field names in the data file, so that a message can point
// at the field to correct.
struct RowKind {
    const char* countName;
    const char* minName;
    const char* maxName;
    int count;
    int minInRow;
    int maxInRow;
    const char* one;
    const char* many;
};

}  // namespace

void RoadSector::Validate() const {
    RequireNotNegative("SectorLenght", SectorLenght);
    RequireAtMost("SectorLenght", SectorLenght, MaxLength, "the shipped sectors are 12 to 40 long");
    RequireNotNegative("minPosition", minPosition);
    RequireAtMost("minPosition", minPosition, MaxGap, "it is the gap between two objects");
    RequireNotNegative("maxPosition", maxPosition);
    RequireAtMost("maxPosition", maxPosition, MaxGap, "it is the gap between two objects");
    // Equal bounds pass and give a fixed gap, as the defaults 0.5 and 0.5 do.
    if (minPosition > maxPosition)
        throw Engine::FieldError(fmt::format(
            "minPosition {} is above maxPosition {}: the gap between objects is drawn between the two",
            minPosition, maxPosition));

    const RowKind kinds[] = {
        {"HairsCount", "HairMinInRow", "HairMaxInRow", HairsCount, HairMinInRow, HairMaxInRow, "hair",
         "hairs"},
        {"AcneCount", "AcneMinInRow", "AcneMaxInRow", AcneCount, AcneMinInRow, AcneMaxInRow, "acne", "acne"},
        {"TorusCount", "TorusMinInRow", "TorusMaxInRow", TorusCount, TorusMinInRow, TorusMaxInRow, "torus",
         "tori"},
    };
    // Negative bounds are refused even for a kind with no count: a negative row length is subtracted
    // from the count, and the torus row is the one that an empty obstacle turn runs, so a negative draw
    // would raise a used-up count again.
    for (const RowKind& k : kinds) {
        RequireNotNegative(k.countName, k.count);
        RequireAtMost(k.countName, k.count, MaxCount, "every one is an object of the scene");
        RequireNotNegative(k.minName, k.minInRow);
        RequireAtMost(k.minName, k.minInRow, MaxCount, "a row is never longer than the sector's count");
        RequireNotNegative(k.maxName, k.maxInRow);
        RequireAtMost(k.maxName, k.maxInRow, MaxCount, "a row is never longer than the sector's count");
    }
    // A kind with a count of 0 is skipped, so a default sector with zero row bounds passes. For a
    // positive count, bounds 0 and 1 can only draw 0 and are refused, while 0 and 2 can also draw
    // 1 and are accepted.
    for (const RowKind& k : kinds)
        if (k.count > 0 && LongestRow(k.minInRow, k.maxInRow) < 1)
            throw Engine::FieldError(fmt::format("{} {} and {} {} give no positive row length for its {} {}",
                                                 k.minName, k.minInRow, k.maxName, k.maxInRow, k.count,
                                                 k.count == 1 ? k.one : k.many));
}

}  // namespace Ostrel::Data
