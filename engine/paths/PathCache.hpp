#pragma once

#include <cstdint>

#include "engine/paths/BezierPath.hpp"
#include "engine/paths/PathPlacement.hpp"
#include "engine/paths/SampledPath.hpp"

namespace Engine {

// Keeps the sampled form of a Bezier description and builds it again only when the description (its
// revision) or the placement differs from the ones it was built from, so reads between changes cost
// nothing extra. The description stays with its owner and is passed in on every read.
class PathCache {
public:
    explicit PathCache(const SamplingSettings& settings = {});

    // The sampled form of the description under the placement, rebuilt first when out of date.
    const SampledPath& Get(const BezierPath& bezier, const PathPlacement& placement);
    // Rebuilds at once, whatever changed.
    const SampledPath& Rebuild(const BezierPath& bezier, const PathPlacement& placement);
    bool IsCurrent(const BezierPath& bezier, const PathPlacement& placement) const;
    // The next read rebuilds.
    void Invalidate() { _valid = false; }

    const SamplingSettings& GetSettings() const { return _settings; }
    void SetSettings(const SamplingSettings& settings);
    // Builds so far, for diagnostics.
    std::uint64_t GetRebuildCount() const { return _rebuildCount; }

private:
    SamplingSettings _settings;
    SampledPath _sampled;
    bool _valid = false;
    std::uint64_t _rebuildCount = 0;
};

}  // namespace Engine
