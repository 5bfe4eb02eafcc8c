#include "engine/paths/SampledPath.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <utility>

namespace Engine {

namespace {

using Cubic = std::array<glm::dvec3, 4>;

// Heights may differ by this much, relative to the path's extent (at least 1), for the path to count
// as lying in one horizontal plane: enough for the rounding of a placement, far below any real slope.
constexpr double FlatTolerance = 1e-5;
// Directions closer than this (1 - cosine, about 0.003 degrees) are the same direction: an anchor
// whose two segments meet at a smaller angle gets no separate corner sample.
constexpr double SameDirection = 1e-9;

glm::dvec3 FirstNonZero(std::initializer_list<glm::dvec3> candidates) {
    for (const glm::dvec3& candidate : candidates) {
        if (glm::dot(candidate, candidate) > 0.0) {
            return candidate;
        }
    }
    return glm::dvec3(0.0);
}

// The directions at the ends of a cubic: along the first (last) control leg that is not empty.
glm::dvec3 StartDirection(const Cubic& q) {
    return FirstNonZero({q[1] - q[0], q[2] - q[0], q[3] - q[0]});
}
glm::dvec3 EndDirection(const Cubic& q) {
    return FirstNonZero({q[3] - q[2], q[3] - q[1], q[3] - q[0]});
}

std::array<Cubic, 2> Halve(const Cubic& q) {
    const glm::dvec3 m01 = (q[0] + q[1]) * 0.5;
    const glm::dvec3 m12 = (q[1] + q[2]) * 0.5;
    const glm::dvec3 m23 = (q[2] + q[3]) * 0.5;
    const glm::dvec3 m012 = (m01 + m12) * 0.5;
    const glm::dvec3 m123 = (m12 + m23) * 0.5;
    const glm::dvec3 middle = (m012 + m123) * 0.5;
    return {Cubic{q[0], m01, m012, middle}, Cubic{middle, m123, m23, q[3]}};
}

// Any unit vector across the direction of travel; the horizontal one to the right where it exists.
glm::dvec3 StartNormal(const glm::dvec3& tangent) {
    const glm::dvec3 right = glm::cross(glm::dvec3(SampledPath::WorldUp()), tangent);
    if (glm::length(right) > 1e-6) {
        return glm::normalize(right);
    }
    const glm::dvec3 x(1.0, 0.0, 0.0);
    return glm::normalize(x - glm::dot(x, tangent) * tangent);
}

struct Polyline {
    std::vector<glm::dvec3> positions;
    std::vector<glm::dvec3> tangents;
    std::vector<double> distances;
};

// Cuts the world-space cubics into chords and accumulates their lengths.
class Sampler {
public:
    Sampler(const SamplingSettings& settings, bool flat, const glm::dvec3& start, const glm::dvec3& direction)
        : _settings(settings), _flat(flat) {
        _line.positions.push_back(start);
        _line.tangents.push_back(Unit(direction, glm::dvec3(0.0, 0.0, 1.0)));
        _line.distances.push_back(0.0);
    }

    void AddSegment(const Cubic& q) {
        Emit(q[0], StartDirection(q));
        Subdivide(q, 0);
    }

    Polyline TakeResult() { return std::move(_line); }

private:
    void Subdivide(const Cubic& q, int depth) {
        const double chord = glm::length(q[3] - q[0]);
        const double polygon = glm::length(q[1] - q[0]) + glm::length(q[2] - q[1]) + glm::length(q[3] - q[2]);
        const bool flatEnough = polygon - chord <= _settings.flatness * chord;
        const bool shortEnough = _settings.maxSpacing <= 0.0 || chord <= _settings.maxSpacing;
        if (depth >= _settings.maxDepth || polygon == 0.0 || (flatEnough && shortEnough)) {
            Emit(q[3], EndDirection(q));
            return;
        }
        const auto halves = Halve(q);
        Subdivide(halves[0], depth + 1);
        Subdivide(halves[1], depth + 1);
    }

    // A zero-length chord is kept only where the direction changes: a corner between two segments.
    void Emit(const glm::dvec3& position, const glm::dvec3& direction) {
        const glm::dvec3 tangent = Unit(direction, _line.tangents.back());
        const double chord = glm::length(position - _line.positions.back());
        if (chord == 0.0 && glm::dot(tangent, _line.tangents.back()) > 1.0 - SameDirection) {
            return;
        }
        _line.positions.push_back(position);
        _line.tangents.push_back(tangent);
        _line.distances.push_back(_line.distances.back() + chord);
    }

    // On a flat path the direction of travel is kept exactly horizontal.
    glm::dvec3 Unit(glm::dvec3 direction, const glm::dvec3& fallback) const {
        if (_flat) {
            direction.y = 0.0;
        }
        const double length = glm::length(direction);
        return length > 0.0 ? direction / length : fallback;
    }

    const SamplingSettings& _settings;
    bool _flat;
    Polyline _line;
};

// Double reflection (Wang, Juettler, Zheng, Liu 2008): reflect the frame across the bisecting plane
// of the chord, then across the one that takes the reflected tangent onto the next tangent.
glm::dvec3 NextRotationMinimisingNormal(const glm::dvec3& position, const glm::dvec3& tangent,
                                        const glm::dvec3& normal, const glm::dvec3& nextPosition,
                                        const glm::dvec3& nextTangent) {
    glm::dvec3 next = normal;
    const glm::dvec3 v1 = nextPosition - position;
    const double c1 = glm::dot(v1, v1);
    if (c1 > 0.0) {
        const glm::dvec3 reflectedNormal = normal - (2.0 / c1) * glm::dot(v1, normal) * v1;
        const glm::dvec3 reflectedTangent = tangent - (2.0 / c1) * glm::dot(v1, tangent) * v1;
        const glm::dvec3 v2 = nextTangent - reflectedTangent;
        const double c2 = glm::dot(v2, v2);
        next = c2 > 0.0 ? reflectedNormal - (2.0 / c2) * glm::dot(v2, reflectedNormal) * v2 : reflectedNormal;
    }
    // Also the whole step at a corner sample, where the chord is empty; and it stops drift.
    next -= glm::dot(next, nextTangent) * nextTangent;
    const double length = glm::length(next);
    return length > 1e-9 ? next / length : StartNormal(nextTangent);
}

}  // namespace

SampledPath::SampledPath() : SampledPath(BezierPath(), PathPlacement()) {}

SampledPath::SampledPath(const BezierPath& bezier, const PathPlacement& placement,
                         const SamplingSettings& settings)
    : _sourceRevision(bezier.GetRevision()), _placement(placement) {
    const glm::dvec3 position(placement.position);
    const glm::dquat rotation(placement.rotation);
    const glm::dvec3 scale(placement.scale);
    std::vector<glm::dvec3> world;
    world.reserve(bezier.GetPoints().size());
    for (const glm::vec3& local : bezier.GetPoints()) {
        world.push_back(position + rotation * (scale * glm::dvec3(local)));
    }

    glm::dvec3 lowest = world.front();
    glm::dvec3 highest = world.front();
    for (const glm::dvec3& point : world) {
        lowest = glm::min(lowest, point);
        highest = glm::max(highest, point);
    }
    const glm::dvec3 extent = highest - lowest;
    const double size = std::max({1.0, extent.x, extent.y, extent.z});
    _flat = extent.y <= FlatTolerance * size;

    // Where a segment starts without a direction (its first control points on its anchor), the path
    // leaves towards its first point elsewhere; a path without one faces its object's forward.
    glm::dvec3 leaving(0.0);
    for (const glm::dvec3& point : world) {
        if (point != world.front()) {
            leaving = point - world.front();
            break;
        }
    }
    const glm::dvec3 startDirection =
        world.size() > 1 ? FirstNonZero({StartDirection({world[0], world[1], world[2], world[3]}), leaving})
                         : rotation * glm::dvec3(0.0, 0.0, 1.0);

    Sampler sampler(settings, _flat, world.front(), startDirection);
    for (std::size_t i = 0; i + 3 < world.size(); i += 3) {
        sampler.AddSegment({world[i], world[i + 1], world[i + 2], world[i + 3]});
    }
    Polyline line = sampler.TakeResult();

    _samples.resize(line.positions.size());
    glm::dvec3 normal = StartNormal(line.tangents[0]);
    for (std::size_t i = 0; i < _samples.size(); ++i) {
        const glm::dvec3& tangent = line.tangents[i];
        if (_flat) {
            normal = glm::normalize(glm::cross(glm::dvec3(WorldUp()), tangent));
        } else if (i > 0) {
            normal = NextRotationMinimisingNormal(line.positions[i - 1], line.tangents[i - 1], normal,
                                                  line.positions[i], tangent);
        }
        _samples[i] = {glm::vec3(line.positions[i]), glm::vec3(tangent), glm::vec3(normal),
                       line.distances[i]};
    }
    _distances = std::move(line.distances);
}

SampledPath::Locus SampledPath::Locate(float distance, EndOfPath end) const {
    if (_samples.size() < 2) {
        return {0, 0.0f};
    }
    const double length = _distances.back();
    double d = distance;
    if (end == EndOfPath::Wrap) {
        // fmod is slow, and most reads fall on the path already.
        if (d < 0.0 || d >= length) {
            d = length > 0.0 ? std::fmod(d, length) : 0.0;
            if (d < 0.0) {
                d += length;
            }
        }
    } else {
        d = std::clamp(d, 0.0, length);
    }
    // The last sample at or before d; at a corner that is the second sample of the pair.
    const auto after = std::upper_bound(_distances.begin(), _distances.end(), d);
    const std::size_t index =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - _distances.begin() - 1, 0)),
                 _distances.size() - 2);
    const double span = _distances[index + 1] - _distances[index];
    const double fraction = span > 0.0 ? std::clamp((d - _distances[index]) / span, 0.0, 1.0) : 1.0;
    return {index, static_cast<float>(fraction)};
}

glm::vec3 SampledPath::PointAt(const Locus& at) const {
    if (_samples.size() < 2) {
        return _samples.front().position;
    }
    return glm::mix(_samples[at.index].position, _samples[at.index + 1].position, at.fraction);
}

SampledPath::Frame SampledPath::FrameAt(const Locus& at) const {
    const PathSample& from = _samples[at.index];
    if (_samples.size() < 2) {
        return {from.tangent, from.normal};
    }
    const PathSample& to = _samples[at.index + 1];
    glm::vec3 tangent = glm::mix(from.tangent, to.tangent, at.fraction);
    if (_flat) {
        tangent.y = 0.0f;
    }
    const float tangentLength = glm::length(tangent);
    // Opposite directions at the two ends of a chord (a cusp) mix to nothing; keep the nearer one.
    if (tangentLength < 1e-6f) {
        return at.fraction < 0.5f ? Frame{from.tangent, from.normal} : Frame{to.tangent, to.normal};
    }
    tangent /= tangentLength;
    glm::vec3 normal;
    if (_flat) {
        normal = glm::normalize(glm::cross(WorldUp(), tangent));
    } else {
        normal = glm::mix(from.normal, to.normal, at.fraction);
        normal -= glm::dot(normal, tangent) * tangent;
        const float normalLength = glm::length(normal);
        normal = normalLength > 1e-6f ? normal / normalLength : from.normal;
    }
    return {tangent, normal};
}

glm::vec3 SampledPath::GetPointAtDistance(float distance, EndOfPath end) const {
    return PointAt(Locate(distance, end));
}

glm::vec3 SampledPath::GetDirectionAtDistance(float distance, EndOfPath end) const {
    return FrameAt(Locate(distance, end)).tangent;
}

glm::vec3 SampledPath::GetNormalAtDistance(float distance, EndOfPath end) const {
    return FrameAt(Locate(distance, end)).normal;
}

glm::quat SampledPath::GetRotationAtDistance(float distance, EndOfPath end) const {
    return GetPoseAtDistance(distance, end).rotation;
}

PathPose SampledPath::GetPoseAtDistance(float distance, EndOfPath end) const {
    const Locus at = Locate(distance, end);
    const Frame frame = FrameAt(at);
    const glm::mat3 axes(glm::cross(frame.normal, frame.tangent), frame.normal, frame.tangent);
    return {PointAt(at), glm::quat_cast(axes)};
}

float SampledPath::GetClosestDistanceAlongPath(const glm::vec3& worldPoint) const {
    const glm::dvec3 target(worldPoint);
    double bestSquared = glm::dot(glm::dvec3(_samples.front().position) - target,
                                  glm::dvec3(_samples.front().position) - target);
    double best = 0.0;
    for (std::size_t i = 0; i + 1 < _samples.size(); ++i) {
        const glm::dvec3 a(_samples[i].position);
        const glm::dvec3 ab = glm::dvec3(_samples[i + 1].position) - a;
        const double abSquared = glm::dot(ab, ab);
        const double u = abSquared > 0.0 ? std::clamp(glm::dot(target - a, ab) / abSquared, 0.0, 1.0) : 0.0;
        const glm::dvec3 offset = a + u * ab - target;
        const double squared = glm::dot(offset, offset);
        if (squared < bestSquared) {
            bestSquared = squared;
            best = _distances[i] + u * (_distances[i + 1] - _distances[i]);
        }
    }
    return static_cast<float>(best);
}

}  // namespace Engine
