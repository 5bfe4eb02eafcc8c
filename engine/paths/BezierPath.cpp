/*
 * Edits a chain of cubic Bezier segments held in one flat point array. An edit changes the points,
 * has PlaceAutomaticControls rewrite the control points in Automatic mode, and ends with Changed,
 * so that holders of sampled forms can see it by the revision. The array keeps 3n + 1 points
 * throughout, which the index arithmetic relies on.
 */
#include "engine/paths/BezierPath.hpp"

#include <atomic>
#include <glm/geometric.hpp>
#include <utility>

namespace Engine {

namespace {

// The first number is 1. Relaxed order is enough because only uniqueness matters, and fetch_add
// gives that across threads.
std::uint64_t NextRevision() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A length at or below minLength gives the zero vector, which callers read as "no direction"; this
// also keeps the division away from zero.
glm::vec3 UnitOrZero(const glm::vec3& v, float minLength = 0.0f) {
    const float length = glm::length(v);
    return length > minLength ? v / length : glm::vec3(0.0f);
}

// Below this, the unit vectors to an inner anchor's neighbours point the same way: the path turns
// back on itself there, and the control points stay on the anchor (a cusp) rather than take a
// direction from rounding noise.
constexpr float ReversalTolerance = 1e-5f;

}  // namespace

BezierPath::BezierPath() : _points{glm::vec3(0.0f)}, _revision(NextRevision()) {}

BezierPath::BezierPath(std::span<const glm::vec3> anchors, float controlSpacing)
    : _controlSpacing(controlSpacing), _revision(NextRevision()) {
    if (anchors.empty()) {
        _points.emplace_back(0.0f);
        return;
    }
    // Four anchors give 3 x 3 + 1 = 10 points, with the anchors at 0, 3, 6 and 9. The slots
    // between them mean nothing until PlaceAutomaticControls fills them.
    _points.resize(3 * (anchors.size() - 1) + 1);
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        _points[3 * i] = anchors[i];
    }
    PlaceAutomaticControls();
}

std::optional<BezierPath> BezierPath::FromPoints(std::vector<glm::vec3> points) {
    // Counts of 1, 4 and 7 pass; an empty list is refused too, since 0 % 3 is 0.
    if (points.size() % 3 != 1) {
        return std::nullopt;
    }
    BezierPath path;
    path._points = std::move(points);
    path._mode = ControlMode::Free;
    path.Changed();
    return path;
}

bool BezierPath::MovePoint(int index, const glm::vec3& localPosition) {
    if (index < 0 || index >= NumPoints()) {
        return false;
    }
    const bool anchor = IsAnchorIndex(index);
    if (!anchor && _mode == ControlMode::Automatic) {
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    // Taken before the point is overwritten, because the neighbouring control points shift by the
    // same amount in Free mode.
    const glm::vec3 offset = localPosition - _points[at];
    _points[at] = localPosition;
    if (anchor && _mode == ControlMode::Free) {
        if (index > 0) {
            _points[at - 1] += offset;
        }
        if (index + 1 < NumPoints()) {
            _points[at + 1] += offset;
        }
    }
    if (_mode == ControlMode::Automatic) {
        PlaceAutomaticControls();
    }
    Changed();
    return true;
}

void BezierPath::AddSegmentToEnd(const glm::vec3& localAnchor) {
    const glm::vec3 last = _points.back();
    if (_mode == ControlMode::Automatic) {
        // The two middle entries only keep the count right; the next call overwrites them.
        _points.insert(_points.end(), {last, localAnchor, localAnchor});
        PlaceAutomaticControls();
    } else {
        const glm::vec3 chord = localAnchor - last;
        // The arrival direction runs from the last control point to the last anchor. It is zero
        // when there is no segment yet or that control point sits on the anchor, and then the
        // chord's direction is used.
        glm::vec3 direction =
            NumPoints() > 1 ? UnitOrZero(last - _points[_points.size() - 2]) : glm::vec3(0.0f);
        if (direction == glm::vec3(0.0f)) {
            direction = UnitOrZero(chord);
        }
        // From x = 0 to a new anchor at x = 4, arriving along +x with spacing 0.5, the outgoing
        // point lands on 2 and the incoming one on 3.
        const glm::vec3 outgoing = last + direction * (glm::length(chord) * _controlSpacing);
        const glm::vec3 incoming = localAnchor + (outgoing - localAnchor) * 0.5f;
        _points.insert(_points.end(), {outgoing, incoming, localAnchor});
    }
    Changed();
}

bool BezierPath::DeleteSegment(int anchorIndex) {
    if (anchorIndex < 0 || anchorIndex >= NumPoints() || !IsAnchorIndex(anchorIndex) || NumAnchors() < 2) {
        return false;
    }
    // The three points removed are the anchor and the control points that joined it to the path.
    int first = anchorIndex - 1;
    // Of seven points, deleting anchor 0 removes 0 to 2, anchor 3 removes 2 to 4 and anchor 6
    // removes 4 to 6, so what remains still starts and ends with an anchor.
    if (anchorIndex == 0) {
        first = 0;
    } else if (anchorIndex == NumPoints() - 1) {
        first = anchorIndex - 2;
    }
    const auto begin = _points.begin() + first;
    _points.erase(begin, begin + 3);
    if (_mode == ControlMode::Automatic) {
        PlaceAutomaticControls();
    }
    Changed();
    return true;
}

// Switching to Free leaves the points where they are, yet it still gives a new revision.
void BezierPath::SetControlMode(ControlMode mode) {
    _mode = mode;
    if (_mode == ControlMode::Automatic) {
        PlaceAutomaticControls();
    }
    Changed();
}

void BezierPath::SetControlSpacing(float controlSpacing) {
    _controlSpacing = controlSpacing;
    // In Free mode no point moves, so the revision stays; the value waits for the next
    // AddSegmentToEnd or a switch to Automatic.
    if (_mode == ControlMode::Automatic) {
        PlaceAutomaticControls();
        Changed();
    }
}

void BezierPath::Changed() {
    _revision = NextRevision();
}

void BezierPath::PlaceAutomaticControls() {
    const int anchors = NumAnchors();
    if (anchors < 2) {
        return;
    }
    auto point = [this](int index) -> glm::vec3& { return _points[static_cast<std::size_t>(index)]; };
    // With no inner anchor there is no tangent to derive, so both controls go on the chord:
    // between x = 0 and x = 4, spacing 0.25 puts them at 1 and 3.
    if (anchors == 2) {
        point(1) = point(0) + (point(3) - point(0)) * _controlSpacing;
        point(2) = point(3) + (point(0) - point(3)) * _controlSpacing;
        return;
    }
    // For neighbours 4 before and 2 after the anchor, spacing 0.5 puts the controls 2 behind and 1
    // ahead of it on one shared line, which keeps the joint smooth.
    for (int i = 3; i < NumPoints() - 1; i += 3) {
        const glm::vec3 toPrevious = point(i - 3) - point(i);
        const glm::vec3 toNext = point(i + 3) - point(i);
        const glm::vec3 direction =
            UnitOrZero(UnitOrZero(toNext) - UnitOrZero(toPrevious), ReversalTolerance);
        point(i - 1) = point(i) - direction * (glm::length(toPrevious) * _controlSpacing);
        point(i + 1) = point(i) + direction * (glm::length(toNext) * _controlSpacing);
    }
    // The ends come last because they read point(2) and point(last - 2), which the loop has just
    // set.
    const int last = NumPoints() - 1;
    point(1) = point(0) + (point(2) - point(0)) * 0.5f;
    point(last - 1) = point(last) + (point(last - 2) - point(last)) * 0.5f;
}

}  // namespace Engine
