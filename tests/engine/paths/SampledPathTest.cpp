/*
 * Samples Bézier paths under various placements and checks length, position, direction, frame and
 * closest distance against values known from geometry. Straight roads give exact expectations, and
 * curved ones are compared with a brute-force length or with neighbouring points on the same path.
 * The expected frame has z along the travel, y as the path's normal, and x as their cross product
 * y × z. Distances are in world units along the placed path, and a query past the end wraps unless
 * told to stop.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/paths/PathTestSupport.hpp"
#include "engine/paths/SampledPath.hpp"

namespace {

using Engine::BezierPath;
using Engine::EndOfPath;
using Engine::PathPlacement;
using Engine::SampledPath;
using PathTest::AxesOf;
using PathTest::Near;
using PathTest::Through;

const glm::vec3 Down(0, -1, 0);

// Two straight segments of 10 and 20 units along z from the origin, so without a placement the
// distance along the road equals z.
BezierPath TwoSectorRoad() {
    return Through({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
}

// Length of the description's world curve by brute force: many equal parameter steps per segment.
double ReferenceLength(const BezierPath& path) {
    constexpr int Steps = 200000;
    double length = 0.0;
    // Neighbouring segments share an anchor, so the start advances by three: seven points give
    // segments at 0 and 3, and the condition stops before an incomplete one.
    for (int s = 0; s + 3 < path.NumPoints(); s += 3) {
        std::array<glm::dvec3, 4> q;
        for (int k = 0; k < 4; ++k) {
            // Widened to double before summing, because adding 200000 tiny chords in float would
            // lose more than the tolerance the caller tests.
            q[static_cast<std::size_t>(k)] = glm::dvec3(path.GetPoint(s + k));
        }
        glm::dvec3 previous = q[0];
        for (int i = 1; i <= Steps; ++i) {
            const double t = static_cast<double>(i) / Steps;
            const double u = 1.0 - t;
            const glm::dvec3 point =
                u * u * u * q[0] + 3 * u * u * t * q[1] + 3 * u * t * t * q[2] + t * t * t * q[3];
            length += glm::length(point - previous);
            previous = point;
        }
    }
    return length;
}

TEST(SampledPath, StraightRoadOfTwoSectors) {
    const SampledPath road(TwoSectorRoad(), PathPlacement());
    EXPECT_NEAR(road.GetLength(), 30.0f, 1e-4f);
    EXPECT_TRUE(road.IsFlat());
    EXPECT_TRUE(Near(road.GetPointAtDistance(12.0f), {0, 0, 12}, 1e-5f));
    // No end mode is given, so this also pins wrapping as the default: 35 - 30 = 5.
    EXPECT_TRUE(Near(road.GetPointAtDistance(35.0f), {0, 0, 5}, 1e-4f));
    const auto axes = AxesOf(road.GetRotationAtDistance(12.0f));
    EXPECT_TRUE(Near(axes.z, {0, 0, 1}, 1e-6f));
    EXPECT_TRUE(Near(axes.y, {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near(axes.x, Down, 1e-6f));
}

// Wrapping takes the distance modulo the length into the range from 0 up to but excluding the
// length: -5 becomes 25, 95 becomes 95 - 3 × 30 = 5, and exactly 30 becomes 0. Stopping clamps
// instead, so 30 stays at the end.
TEST(SampledPath, DistancesOutsideThePathWrapOrStop) {
    struct Case {
        float distance;
        EndOfPath end;
        float z;
    };
    const SampledPath road(TwoSectorRoad(), PathPlacement());
    for (const Case& c :
         {Case{12, EndOfPath::Wrap, 12}, Case{35, EndOfPath::Wrap, 5}, Case{-5, EndOfPath::Wrap, 25},
          Case{30, EndOfPath::Wrap, 0}, Case{95, EndOfPath::Wrap, 5}, Case{12, EndOfPath::Stop, 12},
          Case{35, EndOfPath::Stop, 30}, Case{-5, EndOfPath::Stop, 0}, Case{30, EndOfPath::Stop, 30}}) {
        EXPECT_TRUE(Near(road.GetPointAtDistance(c.distance, c.end), {0, 0, c.z}, 1e-4f))
            << c.distance << (c.end == EndOfPath::Wrap ? " wrapped" : " stopped");
    }
}

// For a level travel direction (x, 0, z) the expected right is (z, 0, -x), so (0.6, 0, 0.8) gives
// (0.8, 0, -0.6). The start lies off the origin to show that the frame does not depend on
// position.
TEST(SampledPath, FlatPathFrameHasUpToTheRightAndXDown) {
    struct Case {
        glm::vec3 travel;
        glm::vec3 right;
    };
    for (const Case& c :
         {Case{{0, 0, 1}, {1, 0, 0}}, Case{{0, 0, -1}, {-1, 0, 0}}, Case{{1, 0, 0}, {0, 0, -1}},
          Case{{-1, 0, 0}, {0, 0, 1}}, Case{{0.6f, 0, 0.8f}, {0.8f, 0, -0.6f}}}) {
        const glm::vec3 start(2, 3, -1);
        const SampledPath path(Through({start, start + 10.0f * c.travel, start + 25.0f * c.travel}),
                               PathPlacement());
        for (float distance : {0.0f, 7.0f, 24.0f}) {
            const auto axes = AxesOf(path.GetRotationAtDistance(distance));
            EXPECT_TRUE(Near(axes.z, c.travel, 1e-6f));
            EXPECT_TRUE(Near(axes.y, c.right, 1e-6f));
            EXPECT_TRUE(Near(axes.x, Down, 1e-6f));
            EXPECT_TRUE(Near(path.GetDirectionAtDistance(distance), c.travel, 1e-6f));
            EXPECT_TRUE(Near(path.GetNormalAtDistance(distance), c.right, 1e-6f));
        }
    }
}

TEST(SampledPath, CurvedFlatPathKeepsXStraightDown) {
    const SampledPath path(Through({{0, 2, 0}, {5, 2, 10}, {-5, 2, 20}, {0, 2, 30}, {8, 2, 31}}),
                           PathPlacement());
    ASSERT_TRUE(path.IsFlat());
    // Ends 0.01 short of the length so that the chord's far point does not wrap round to the start
    // of the path.
    for (float d = 0.0f; d < path.GetLength() - 0.01f; d += 0.37f) {
        const auto axes = AxesOf(path.GetRotationAtDistance(d));
        EXPECT_TRUE(Near(axes.x, Down, 1e-6f)) << "at " << d;
        const glm::vec3 chord = path.GetPointAtDistance(d + 0.01f) - path.GetPointAtDistance(d);
        // A dot product of 0.999 allows about 2.6 degrees between the frame's forward axis and the
        // short chord.
        EXPECT_GT(glm::dot(axes.z, glm::normalize(chord)), 0.999f) << "at " << d;
        EXPECT_NEAR(path.GetPointAtDistance(d).y, 2.0f, 1e-6f);
    }
}

// The shapes cover an S-bend, a nearly closed loop, a curve in all three dimensions with a wider
// control spacing, and a hairpin that returns close to its start. The ratio makes the tolerance
// relative, so long and short paths are held to the same accuracy.
TEST(SampledPath, CurvedLengthIsTheArcLengthWithinAHundredthOfAPercent) {
    const std::vector<BezierPath> paths = {
        Through({{0, 0, 0}, {5, 0, 10}, {-5, 0, 20}, {0, 0, 30}}),
        Through({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0.5f}}),
        Through({{0, 0, 0}, {3, 4, 5}, {-2, 8, 9}, {-6, 1, 3}, {0, -5, 12}}, 0.5f),
        Through({{0, 0, 0}, {0, 0, 10}, {0.2f, 0, 0}}),
    };
    for (const BezierPath& bezier : paths) {
        const double reference = ReferenceLength(bezier);
        const SampledPath path(bezier, PathPlacement());
        EXPECT_NEAR(path.GetLength() / reference, 1.0, 1e-4) << "reference " << reference;
    }
}

TEST(SampledPath, PointsAtDistanceAdvanceByArcLength) {
    const SampledPath path(Through({{0, 0, 0}, {10, 0, 0}, {10, 3, 10}, {0, 0, 10}}), PathPlacement());
    constexpr float Step = 0.05f;
    for (float d = 0.0f; d + Step < path.GetLength(); d += 0.5f) {
        const float advanced = glm::distance(path.GetPointAtDistance(d), path.GetPointAtDistance(d + Step));
        // A curve parameter does not advance evenly with length, so this would fail if distance
        // were mapped straight to the parameter. The allowed error is a thousandth of the step,
        // 0.00005 units.
        EXPECT_NEAR(advanced, Step, 1e-3f * Step) << "at " << d;
    }
    for (int i = 0; i < path.NumSamples(); ++i) {
        const auto& sample = path.GetSample(i);
        // The last sample sits at the full length, which wrapping would send back to the first
        // point; stopping keeps it at the end.
        EXPECT_TRUE(Near(path.GetPointAtDistance(static_cast<float>(sample.distance), EndOfPath::Stop),
                         sample.position, 1e-4f));
    }
}

// The path stays in the plane x = 0 while rising and falling, so the sideways axis has to remain
// +x throughout, over crests and through dips, without flipping. The other two axes then have no x
// component.
TEST(SampledPath, HillInAVerticalPlaneKeepsItsNormalAcross) {
    const SampledPath hill(Through({{0, 0, 0}, {0, 5, 10}, {0, 0, 20}, {0, -3, 30}}), PathPlacement());
    ASSERT_FALSE(hill.IsFlat());
    for (float d = 0.0f; d <= hill.GetLength(); d += 0.5f) {
        const auto axes = AxesOf(hill.GetRotationAtDistance(d, EndOfPath::Stop));
        EXPECT_TRUE(Near(axes.y, {1, 0, 0}, 1e-5f)) << "at " << d;
        EXPECT_NEAR(axes.z.x, 0.0f, 1e-5f);
        EXPECT_NEAR(axes.x.x, 0.0f, 1e-5f);
    }
}

TEST(SampledPath, TwistingPathFrameStaysOrthonormalAndTurnsGradually) {
    std::vector<glm::vec3> helix;
    for (int i = 0; i < 12; ++i) {
        // Each anchor turns 0.8 radians further round a circle of radius 5 and climbs 2 units, so
        // the path bends and twists at once and no fixed normal would fit it.
        const float a = 0.8f * static_cast<float>(i);
        helix.emplace_back(5.0f * std::cos(a), 2.0f * static_cast<float>(i), 5.0f * std::sin(a));
    }
    const SampledPath path(Through(helix), PathPlacement());
    glm::vec3 previousNormal = path.GetNormalAtDistance(0.0f);
    for (float d = 0.0f; d < path.GetLength(); d += 0.1f) {
        const auto axes = AxesOf(path.GetRotationAtDistance(d));
        EXPECT_NEAR(glm::dot(axes.y, axes.z), 0.0f, 1e-5f);
        EXPECT_TRUE(Near(glm::cross(axes.y, axes.z), axes.x, 1e-5f));
        EXPECT_TRUE(Near(path.GetDirectionAtDistance(d), axes.z, 1e-5f));
        // Consecutive frames are 0.1 units apart and their normals may differ by less than 5
        // degrees, which catches a sudden flip or spin that the orthonormality checks would let
        // through.
        EXPECT_GT(glm::dot(axes.y, previousNormal), std::cos(glm::radians(5.0f))) << "at " << d;
        previousNormal = axes.y;
    }
}

TEST(SampledPath, PlacementMovesTurnsAndScalesThePath) {
    struct Case {
        PathPlacement placement;
        float length;
        glm::vec3 pointAt12;
        glm::vec3 forward;
        glm::vec3 right;
    };
    // Turns +z to +x and +x to -z, which gives the forward and right axes expected in the second
    // case.
    const glm::quat quarterTurnRight = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    const std::vector<Case> cases = {
        {{{0, 0, 29.95f}, {1, 0, 0, 0}, {1, 1, 1}}, 30, {0, 0, 41.95f}, {0, 0, 1}, {1, 0, 0}},
        {{{0, 0, 0}, quarterTurnRight, {1, 1, 1}}, 30, {12, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {{{0, 0, 0}, {1, 0, 0, 0}, {2, 2, 2}}, 60, {0, 0, 12}, {0, 0, 1}, {1, 0, 0}},
        {{{1, 0, 0}, {1, 0, 0, 0}, {5, 1, 3}}, 90, {1, 0, 12}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Distance is measured after scaling: at scale 2 the road is 60 units long, yet distance
        // 12 is still at world z = 12. With scale (5, 1, 3) only the z factor counts for a road
        // along z, so 30 becomes 90, and the scale does not touch the position's x = 1.
        const SampledPath path(TwoSectorRoad(), c.placement);
        EXPECT_NEAR(path.GetLength(), c.length, 1e-4f);
        EXPECT_TRUE(Near(path.GetPointAtDistance(12.0f), c.pointAt12, 1e-5f));
        const auto axes = AxesOf(path.GetRotationAtDistance(12.0f));
        EXPECT_TRUE(Near(axes.z, c.forward, 1e-6f));
        EXPECT_TRUE(Near(axes.y, c.right, 1e-6f));
        EXPECT_TRUE(Near(axes.x, Down, 1e-6f));
    }
}

TEST(SampledPath, ClosestDistanceAlongPath) {
    struct Case {
        glm::vec3 point;
        float distance;
    };
    // The placed road covers world z from 5 to 35. A point at z = 17 therefore projects to 12
    // whatever its sideways offset, and points beyond either end give 0 or 30.
    const SampledPath road(TwoSectorRoad(), PathPlacement{{0, 0, 5}, {1, 0, 0, 0}, {1, 1, 1}});
    for (const Case& c :
         {Case{{3, 1, 17}, 12}, Case{{0, 0, -4}, 0}, Case{{0, 2, 50}, 30}, Case{{0, 0, 15}, 10}}) {
        EXPECT_NEAR(road.GetClosestDistanceAlongPath(c.point), c.distance, 1e-4f);
    }

    const SampledPath curve(Through({{0, 0, 0}, {6, 0, 10}, {0, 1, 20}, {-4, 0, 30}}), PathPlacement());
    for (float d = 0.5f; d < curve.GetLength(); d += 1.3f) {
        const glm::vec3 on = curve.GetPointAtDistance(d);
        EXPECT_NEAR(curve.GetClosestDistanceAlongPath(on), d, 1e-4f);
        // The chords lean from the curve by a degree or two, which shifts the foot of a point beside
        // the path by up to 0.3 x sin(2 degrees).
        const glm::vec3 beside = on + 0.3f * curve.GetNormalAtDistance(d);
        // With sin(2 degrees) about 0.0349, the shift is at most 0.3 × 0.0349 = 0.0105, just
        // inside this bound.
        EXPECT_NEAR(curve.GetClosestDistanceAlongPath(beside), d, 0.011f);
    }
}

// With zero length there is nothing to wrap by and no travel direction to take a frame from. A
// query must still return the object's position, and the frame falls back on the object's own
// forward, +z turned to +x here.
TEST(SampledPath, SinglePointPathStandsStillFacingItsObjectsForward) {
    const PathPlacement placement{
        {1, 2, 3}, glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)), {1, 1, 1}};
    const SampledPath point(BezierPath(), placement);
    EXPECT_EQ(point.GetLength(), 0.0f);
    EXPECT_EQ(point.GetPointAtDistance(4.0f), glm::vec3(1, 2, 3));
    const auto axes = AxesOf(point.GetRotationAtDistance(4.0f));
    EXPECT_TRUE(Near(axes.z, {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near(axes.x, Down, 1e-6f));
    EXPECT_EQ(point.GetClosestDistanceAlongPath({9, 9, 9}), 0.0f);
}

// The control points on either side of (0, 0, 10) are not in line with it, so the direction jumps
// there from +z to +x. Queries just before and just after the anchor must each see their own
// segment's direction, not a blend.
TEST(SampledPath, CornerOfAFreePathTurnsTheFrameAtTheAnchor) {
    const auto corner = BezierPath::FromPoints(
        {{0, 0, 0}, {0, 0, 3}, {0, 0, 7}, {0, 0, 10}, {3, 0, 10}, {7, 0, 10}, {10, 0, 10}});
    const SampledPath path(*corner, PathPlacement());
    EXPECT_NEAR(path.GetLength(), 20.0f, 1e-5f);
    EXPECT_TRUE(Near(path.GetDirectionAtDistance(9.9f), {0, 0, 1}, 1e-6f));
    EXPECT_TRUE(Near(path.GetDirectionAtDistance(10.1f), {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near(path.GetPointAtDistance(15.0f), {5, 0, 10}, 1e-5f));
}

TEST(SampledPath, StraightSegmentsStayWholeUnlessASpacingIsSet) {
    const SampledPath whole(TwoSectorRoad(), PathPlacement());
    // Two segments share their middle anchor, so three samples suffice when nothing needs
    // subdividing.
    EXPECT_EQ(whole.NumSamples(), 3);
    const SampledPath spaced(TwoSectorRoad(), PathPlacement(), Engine::SamplingSettings{.maxSpacing = 1.5});
    // The limit applies to the gap between neighbouring samples, so the 10-unit segment needs at
    // least seven intervals. The extra samples must leave the total length unchanged.
    for (int i = 1; i < spaced.NumSamples(); ++i) {
        EXPECT_LE(spaced.GetSample(i).distance - spaced.GetSample(i - 1).distance, 1.5);
    }
    EXPECT_NEAR(spaced.GetLength(), 30.0f, 1e-4f);
}

}  // namespace
