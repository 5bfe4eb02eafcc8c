/*
 * Turns bounds into a range of integer cells and keeps a list of ids for each cell touched. Insert
 * returns the range it used as a Placement, and Remove walks that same range again to find the id,
 * so the owner must hand back the latest Placement. Reset forgets all entries, which leaves
 * earlier placements pointing at cells that no longer hold them.
 */
#include "engine/physics/UniformGrid.hpp"

#include <algorithm>
#include <cmath>

namespace Engine::Physics {

namespace {

// Fills the gap with the last id, which avoids shifting the list but does not keep its order.
void EraseOne(std::vector<std::uint32_t>& ids, std::uint32_t id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return;
    *it = ids.back();
    ids.pop_back();
}

}  // namespace

void UniformGrid::Reset(float cellSize, std::size_t expectedEntries) {
    _cellSize = (std::isfinite(cellSize) && cellSize > 0.0f) ? cellSize : 1.0f;
    _inverseCell = 1.0f / _cellSize;
    _count = 0;
    _filedCells = 0;
    _cells.clear();
    _cells.reserve(2 * expectedEntries);
    _large.clear();
}

float UniformGrid::SuggestCellSize(std::vector<float>& extents) {
    std::erase_if(extents, [](float e) { return !std::isfinite(e) || e <= 0.0f; });
    if (extents.empty())
        return 1.0f;
    const auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
    // Only the middle element needs its place, so a full sort is not needed. Extents 8, 1 and 3
    // give a median of 3 and a cell of 6.
    std::nth_element(extents.begin(), middle, extents.end());
    return 2.0f * *middle;
}

bool UniformGrid::CellRange(const Aabb& bounds, glm::ivec3& lo, glm::ivec3& hi) const {
    if (!bounds.IsFinite())
        return false;
    const float limit = static_cast<float>(kCoordinateLimit);
    // Things tend to sit on whole coordinates (a road at y = 0, a canvas centred on its origin); cell
    // borders set off from them keep such things from straddling two cells.
    constexpr float shift = 0.37f;
    for (int i = 0; i < 3; ++i) {
        // Clamped before the cast, since converting a float beyond the range of int is undefined.
        // With a cell size of 2, bounds from -0.5 to 0.5 give 0.12 and 0.62, so both ends land in
        // cell 0.
        lo[i] = static_cast<int>(
            std::clamp(std::floor(bounds.min[i] * _inverseCell + shift), -limit, limit - 1.0f));
        hi[i] = static_cast<int>(
            std::clamp(std::floor(bounds.max[i] * _inverseCell + shift), -limit, limit - 1.0f));
        if (hi[i] < lo[i])
            return false;
    }
    return true;
}

std::int64_t UniformGrid::CellCount(const glm::ivec3& lo, const glm::ivec3& hi) {
    std::int64_t n = 1;
    for (int i = 0; i < 3; ++i)
        n *= static_cast<std::int64_t>(hi[i]) - lo[i] + 1;
    return n;
}

std::uint64_t UniformGrid::Key(int x, int y, int z) {
    constexpr std::uint64_t mask = (std::uint64_t{1} << 21) - 1;
    // The offset makes coordinates non-negative; the largest, 2^20 - 1, becomes 2^21 - 1 and just
    // fills its 21 bits.
    const auto part = [](int v) { return static_cast<std::uint64_t>(v + kCoordinateLimit) & mask; };
    return (part(x) << 42) | (part(y) << 21) | part(z);
}

UniformGrid::Placement UniformGrid::Insert(std::uint32_t id, const Aabb& bounds) {
    Placement p;
    // Counted even when the bounds are refused, because Remove lowers the count for unfiled
    // entries too.
    ++_count;
    if (!CellRange(bounds, p.lo, p.hi))
        return p;
    p.filed = true;
    const std::int64_t cells = CellCount(p.lo, p.hi);
    if (cells > kMaxCellsPerEntry) {
        p.large = true;
        _large.push_back(id);
        return p;
    }
    _filedCells += static_cast<std::size_t>(cells);
    for (int x = p.lo.x; x <= p.hi.x; ++x)
        for (int y = p.lo.y; y <= p.hi.y; ++y)
            for (int z = p.lo.z; z <= p.hi.z; ++z)
                _cells[Key(x, y, z)].push_back(id);
    return p;
}

void UniformGrid::Remove(std::uint32_t id, Placement& p) {
    if (_count > 0)
        --_count;
    if (p.filed && p.large) {
        EraseOne(_large, id);
    } else if (p.filed) {
        _filedCells -= static_cast<std::size_t>(CellCount(p.lo, p.hi));
        for (int x = p.lo.x; x <= p.hi.x; ++x)
            for (int y = p.lo.y; y <= p.hi.y; ++y)
                for (int z = p.lo.z; z <= p.hi.z; ++z)
                    if (const auto it = _cells.find(Key(x, y, z)); it != _cells.end())
                        EraseOne(it->second, id);
        // Emptied cells stay (an entry that moves on often comes back); they are dropped in bulk.
        if (_cells.size() > 4 * _filedCells + 1024)
            PurgeEmptyCells();
    }
    p = Placement{};
}

void UniformGrid::Move(std::uint32_t id, Placement& p, const Aabb& bounds) {
    glm::ivec3 lo, hi;
    if (p.filed && CellRange(bounds, lo, hi) && lo == p.lo && hi == p.hi)
        return;
    Remove(id, p);
    p = Insert(id, bounds);
}

// Remove calls this once the map outgrows four times the filed cells plus 1024, so a full sweep is
// not paid on each removal.
void UniformGrid::PurgeEmptyCells() {
    std::erase_if(_cells, [](const auto& cell) { return cell.second.empty(); });
}

}  // namespace Engine::Physics
