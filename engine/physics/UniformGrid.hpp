#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "engine/physics/Shapes.hpp"

namespace Engine::Physics {

// The broad phase: a hashed uniform grid of cubic cells. An entry is filed under every cell that its
// bounds cover, so a query reads only the cells that its own bounds cover. An entry that would cover
// too many cells goes to one list that every query reads instead.
class UniformGrid {
public:
    // Where an entry is filed. The owner of the entry keeps it and hands it back to move or remove it.
    struct Placement {
        glm::ivec3 lo{0};
        glm::ivec3 hi{-1};
        bool filed = false;
        bool large = false;
    };

    explicit UniformGrid(float cellSize = 1.0f) { Reset(cellSize); }

    // Empties the grid and sets a new cell edge length, with room for about `expectedEntries`.
    void Reset(float cellSize, std::size_t expectedEntries = 0);
    float GetCellSize() const { return _cellSize; }
    std::size_t Size() const { return _count; }

    // Bounds that are not finite are filed nowhere: such an entry is never found.
    Placement Insert(std::uint32_t id, const Aabb& bounds);
    void Remove(std::uint32_t id, Placement& placement);
    // Re-files an entry for new bounds; costs nothing when it still covers the same cells.
    void Move(std::uint32_t id, Placement& placement, const Aabb& bounds);

    // Calls visit(id) for every entry that may overlap `bounds`; an entry may come more than once.
    template <class F>
    void Query(const Aabb& bounds, F&& visit) const;

    // A cell edge for entries whose largest bounds extents are `extents` (reordered): twice the median,
    // so that a typical entry covers one or two cells along each axis.
    static float SuggestCellSize(std::vector<float>& extents);

private:
    // Cells covered by one entry beyond which it goes to the list of large entries.
    static constexpr std::int64_t kMaxCellsPerEntry = 64;
    // Cell coordinates are clamped to +-2^20, so a key packs three of them into 63 bits.
    static constexpr int kCoordinateLimit = 1 << 20;

    bool CellRange(const Aabb& bounds, glm::ivec3& lo, glm::ivec3& hi) const;
    static std::int64_t CellCount(const glm::ivec3& lo, const glm::ivec3& hi);
    static std::uint64_t Key(int x, int y, int z);
    void PurgeEmptyCells();

    float _cellSize = 1.0f;
    float _inverseCell = 1.0f;
    std::size_t _count = 0;
    std::size_t _filedCells = 0;  // cells filed under, summed over entries
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> _cells;
    std::vector<std::uint32_t> _large;
};

template <class F>
void UniformGrid::Query(const Aabb& bounds, F&& visit) const {
    for (std::uint32_t id : _large)
        visit(id);
    glm::ivec3 lo, hi;
    if (!CellRange(bounds, lo, hi))
        return;
    if (CellCount(lo, hi) > static_cast<std::int64_t>(_cells.size())) {
        // Fewer filled cells than covered ones: reading them all is the shorter walk.
        for (const auto& [key, ids] : _cells)
            for (std::uint32_t id : ids)
                visit(id);
        return;
    }
    for (int x = lo.x; x <= hi.x; ++x)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int z = lo.z; z <= hi.z; ++z) {
                const auto it = _cells.find(Key(x, y, z));
                if (it == _cells.end())
                    continue;
                for (std::uint32_t id : it->second)
                    visit(id);
            }
}

}  // namespace Engine::Physics
