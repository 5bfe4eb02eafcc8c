/*
 * Turns the points listed in scene data into a Bezier description when the object awakes, then
 * serves its world-space sampled form through a cache that checks revision and placement on each
 * read.
 */
#include "engine/paths/PathCreator.hpp"

#include "engine/core/DataLimits.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace Engine {

void PathCreator::DescribeFields(FieldVisitor& f) {
    f("anchors", _anchors, MaxSize(Limits::PathPoints));
    f("points", _points, MaxSize(Limits::PathPoints));
}

void PathCreator::Awake() {
    // Authored points win over anchors even when their count is refused: 7 points make two
    // segments, while 6 are logged and leave the description as it was.
    if (!_points.empty()) {
        if (auto authored = BezierPath::FromPoints(_points)) {
            _bezier = std::move(*authored);
        } else {
            Log::Error("PATH: \"{}\" lists {} points; an authored path needs 3 per segment and one more",
                       GetName(), _points.size());
        }
    } else if (!_anchors.empty()) {
        _bezier = BezierPath(_anchors);
    }
}

// Read afresh on every call, so a moved object is noticed without any notification.
PathPlacement PathCreator::GetPlacement() const {
    const Transform& t = GetTransform();
    return PathPlacement{t.GetPosition(), t.GetRotation(), t.GetLossyScale()};
}

const SampledPath& PathCreator::GetPath() { return _cache.Get(_bezier, GetPlacement()); }

const SampledPath& PathCreator::RebuildNow() { return _cache.Rebuild(_bezier, GetPlacement()); }

}  // namespace Engine

#include "engine/core/ComponentRegistry.hpp"
#include "engine/paths/PathComponents.hpp"

namespace Engine {

void RegisterPathComponents(ComponentRegistry& registry) { registry.Register<PathCreator>(); }

}  // namespace Engine
