#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/paths/BezierPath.hpp"
#include "engine/paths/PathCache.hpp"
#include "engine/paths/SampledPath.hpp"

namespace Engine {

// A path object in a scene: a Bezier description in the object's local space and its sampled form
// in world space, rebuilt when the description or the object's placement has changed since the last read.
//
// Scene data either lists the anchors (control points placed automatically) or every point of an
// authored path (3 per segment and one, control points given).
class PathCreator final : public Component {
public:
    PathCreator() = default;
    PathCreator(const PathCreator& other) = default;

    BezierPath& GetBezierPath() { return _bezier; }
    const BezierPath& GetBezierPath() const { return _bezier; }
    // Replaces the description; the next read of the sampled form follows it.
    void SetBezierPath(BezierPath bezier) { _bezier = std::move(bezier); }

    // The sampled form, current with every change made before the call.
    const SampledPath& GetPath();
    const SampledPath& RebuildNow();
    float GetLength() { return GetPath().GetLength(); }
    glm::vec3 GetPointAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) {
        return GetPath().GetPointAtDistance(distance, end);
    }
    glm::quat GetRotationAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) {
        return GetPath().GetRotationAtDistance(distance, end);
    }
    PathPose GetPoseAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) {
        return GetPath().GetPoseAtDistance(distance, end);
    }
    float GetClosestDistanceAlongPath(const glm::vec3& worldPoint) {
        return GetPath().GetClosestDistanceAlongPath(worldPoint);
    }
    PathPlacement GetPlacement() const;

    void DescribeFields(FieldVisitor& f) override;

protected:
    void Awake() override;

private:
    std::vector<glm::vec3> _anchors;  // scene data, automatic controls
    std::vector<glm::vec3> _points;   // scene data, authored controls
    BezierPath _bezier;
    PathCache _cache;
};

}  // namespace Engine
