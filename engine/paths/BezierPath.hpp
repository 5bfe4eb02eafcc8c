#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

namespace Engine {

// How the control points of a Bezier description are kept.
enum class ControlMode {
    // Derived from the anchors: set again after every change, and not movable by hand.
    Automatic,
    // As given; moving an anchor carries its two control points along with it.
    Free,
};

// The Bezier description of an open cubic path in its object's local space: anchors at indices
// 0, 3, 6, ..., two control points between each pair, 3 x segments + 1 points in all. A single anchor
// (no segment) is a valid, zero-length path.
//
// Automatic control points: at an inner anchor P with neighbours A (before) and B (after), the
// tangent direction is the unit vector along (B - P)/|B - P| - (A - P)/|A - P|, which is the chord
// direction when the three are collinear; the incoming control lies |A - P| x spacing behind P and the
// outgoing one |B - P| x spacing ahead of it. An end anchor's control point lies halfway to the next
// control point along the path, and a path of one segment is a straight line. Collinear anchors thus
// keep every control point on their line; a spacing of at most 0.5 also keeps the points in order
// along it, so a straight run never doubles back.
//
// Every change gives the description a new revision, unique across all descriptions, so a sampled
// form built from one revision is known to be current exactly while the revision stays the same,
// even when the whole description is replaced by another.
class BezierPath {
public:
    static constexpr float DefaultControlSpacing = 0.5f;

    // One anchor at the local origin.
    BezierPath();
    // Automatic control points through the anchors, in order; no anchors gives one at the origin.
    explicit BezierPath(std::span<const glm::vec3> anchors, float controlSpacing = DefaultControlSpacing);
    // Every point given (anchors and control points, Free mode); nothing unless there are 3n + 1.
    static std::optional<BezierPath> FromPoints(std::vector<glm::vec3> points);

    int NumPoints() const { return static_cast<int>(_points.size()); }
    int NumSegments() const { return NumPoints() / 3; }
    int NumAnchors() const { return NumSegments() + 1; }
    static bool IsAnchorIndex(int index) { return index % 3 == 0; }

    // Local space; the index must be below NumPoints().
    const glm::vec3& GetPoint(int index) const { return _points[static_cast<std::size_t>(index)]; }
    const std::vector<glm::vec3>& GetPoints() const { return _points; }

    // Moves the point to a local position. Moving an anchor re-sets (Automatic) or carries along
    // (Free) the control points next to it. Refused for an index out of range and for a control point
    // of an Automatic description.
    bool MovePoint(int index, const glm::vec3& localPosition);
    // Adds a segment from the last anchor to a new last anchor. Free mode keeps the direction in
    // which the path arrives at the old last anchor, so the joint stays smooth.
    void AddSegmentToEnd(const glm::vec3& localAnchor);
    // Removes an anchor and joins its neighbours; for the last anchor (index NumPoints() - 1) that
    // removes the last segment. Refused for a point that is not an anchor and for the only anchor.
    bool DeleteSegment(int anchorIndex);

    ControlMode GetControlMode() const { return _mode; }
    // Switching to Automatic sets every control point again.
    void SetControlMode(ControlMode mode);
    float GetControlSpacing() const { return _controlSpacing; }
    void SetControlSpacing(float controlSpacing);

    std::uint64_t GetRevision() const { return _revision; }

private:
    void Changed();
    void PlaceAutomaticControls();

    std::vector<glm::vec3> _points;
    ControlMode _mode = ControlMode::Automatic;
    float _controlSpacing = DefaultControlSpacing;
    std::uint64_t _revision = 0;
};

}  // namespace Engine
