#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/paths/BezierPath.hpp"
#include "engine/paths/PathPlacement.hpp"

namespace Engine {

// What a distance outside [0, length] means.
enum class EndOfPath {
    // Distance modulo the length: the length itself is the start again.
    Wrap,
    // Clamped to the nearest end.
    Stop,
};

// How finely a Bezier description is cut into chords. Each segment is halved (de Casteljau) until
// every piece is flat enough; straight pieces stay whole, so a straight path has one chord per
// segment and its length is exact up to rounding.
struct SamplingSettings {
    // Largest excess of a piece's control polygon over its chord, relative to the chord. The arc of
    // a cubic lies between the two, so this bounds the relative length error of every chord (and of
    // the whole path): 1e-4 is 0.01 %, and about 3 degrees of turn per chord.
    double flatness = 1e-4;
    // Longest chord in world units, for users that want evenly dense samples; 0 sets no limit.
    double maxSpacing = 0.0;
    // Halvings per segment at most (2^maxDepth chords); only degenerate curves reach it.
    int maxDepth = 16;
};

// Position and path frame at one distance.
struct PathPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One sample of the polyline: world position, unit direction of travel, unit path normal, and the
// arc length from the start.
struct PathSample {
    glm::vec3 position{0.0f};
    glm::vec3 tangent{0.0f, 0.0f, 1.0f};
    glm::vec3 normal{1.0f, 0.0f, 0.0f};
    double distance = 0.0;
};

// The sampled form of a Bezier description under one placement: an arc-length polyline in world
// space, with the path frame at every sample.
//
// The path frame at a distance: forward (z) along the direction of travel, up (y) along the path
// normal, x = cross(y, z). When every point of the description lies in one horizontal world plane the
// normal is cross(WorldUp, direction of travel), horizontal and to the right of travel, and x points
// straight down; travelling along +z gives forward (0, 0, 1), up (1, 0, 0), x (0, -1, 0). Any other
// path carries a rotation-minimising normal (double reflection), started from that same horizontal
// normal at the first sample, so it does not twist about the direction of travel.
//
// Lookups by distance use a binary search over the cumulative lengths: O(log samples).
class SampledPath {
public:
    static glm::vec3 WorldUp() { return {0.0f, 1.0f, 0.0f}; }

    // The one-point default description, unplaced.
    SampledPath();
    SampledPath(const BezierPath& bezier, const PathPlacement& placement,
                const SamplingSettings& settings = {});

    float GetLength() const { return static_cast<float>(_samples.back().distance); }
    // Whether the horizontal-plane frame applies.
    bool IsFlat() const { return _flat; }
    int NumSamples() const { return static_cast<int>(_samples.size()); }
    const PathSample& GetSample(int index) const { return _samples[static_cast<std::size_t>(index)]; }

    glm::vec3 GetPointAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) const;
    glm::vec3 GetDirectionAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) const;
    glm::vec3 GetNormalAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) const;
    glm::quat GetRotationAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) const;
    // Point and rotation from one lookup.
    PathPose GetPoseAtDistance(float distance, EndOfPath end = EndOfPath::Wrap) const;

    // Arc length of the point of the polyline nearest to a world point (the first such point on a
    // tie). Visits every chord: meant for occasional calls, not for every frame.
    float GetClosestDistanceAlongPath(const glm::vec3& worldPoint) const;

    std::uint64_t GetSourceRevision() const { return _sourceRevision; }
    const PathPlacement& GetPlacement() const { return _placement; }

private:
    struct Locus {
        std::size_t index;  // the chord from this sample to the next (or the only sample)
        float fraction;
    };
    struct Frame {
        glm::vec3 tangent;
        glm::vec3 normal;
    };

    Locus Locate(float distance, EndOfPath end) const;
    glm::vec3 PointAt(const Locus& at) const;
    Frame FrameAt(const Locus& at) const;

    std::vector<PathSample> _samples;
    // The cumulative lengths again, packed for the binary search.
    std::vector<double> _distances;
    bool _flat = true;
    std::uint64_t _sourceRevision = 0;
    PathPlacement _placement;
};

}  // namespace Engine
