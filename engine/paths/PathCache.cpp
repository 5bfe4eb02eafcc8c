/*
 * Holds a single sampled path and hands out references to it, so a rebuild also changes what
 * earlier callers still refer to.
 */
#include "engine/paths/PathCache.hpp"

namespace Engine {

PathCache::PathCache(const SamplingSettings& settings) : _settings(settings) {}

const SampledPath& PathCache::Get(const BezierPath& bezier, const PathPlacement& placement) {
    if (!IsCurrent(bezier, placement)) {
        Rebuild(bezier, placement);
    }
    return _sampled;
}

const SampledPath& PathCache::Rebuild(const BezierPath& bezier, const PathPlacement& placement) {
    _sampled = SampledPath(bezier, placement, _settings);
    _valid = true;
    ++_rebuildCount;
    return _sampled;
}

bool PathCache::IsCurrent(const BezierPath& bezier, const PathPlacement& placement) const {
    // _valid covers what the two comparisons cannot see, such as new settings under an unchanged
    // revision and placement.
    return _valid && _sampled.GetSourceRevision() == bezier.GetRevision() &&
           _sampled.GetPlacement() == placement;
}

void PathCache::SetSettings(const SamplingSettings& settings) {
    _settings = settings;
    _valid = false;
}

}  // namespace Engine
