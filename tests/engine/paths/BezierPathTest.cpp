/*
 * Checks paths made of cubic Bezier segments, stored as one list in which anchors sit at every
 * third index with two control points between neighbours. In automatic mode the control points are
 * worked out from the anchors, so results are compared with a formula or with a path built afresh.
 * In free mode the points are taken as given, and edits may move or remove just certain ones.
 * Refused edits must leave the points and the revision alone, and successful ones give a new
 * revision by which a change can be noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/paths/BezierPath.hpp"
#include "engine/paths/PathTestSupport.hpp"

namespace {

using Engine::BezierPath;
using Engine::ControlMode;
using PathTest::Near;
using PathTest::Through;

// A path with n anchors has 3 * (n - 1) + 1 points: 1, 4, 7 and 13 for the counts tried here.
TEST(BezierPath, AnchorsSitEveryThirdPoint) {
    for (int anchors : {1, 2, 3, 5}) {
        std::vector<glm::vec3> points;
        for (int i = 0; i < anchors; ++i) {
            points.emplace_back(static_cast<float>(i), static_cast<float>(i * i), 1.0f);
        }
        const BezierPath path = Through(points);
        ASSERT_EQ(path.NumPoints(), 3 * (anchors - 1) + 1) << anchors << " anchors";
        EXPECT_EQ(path.NumSegments(), anchors - 1);
        for (int i = 0; i < anchors; ++i) {
            EXPECT_EQ(path.GetPoint(3 * i), points[static_cast<std::size_t>(i)]);
        }
    }
    // A path is never without points: with no anchors given it has a single one at the origin.
    const BezierPath empty = Through({});
    ASSERT_EQ(empty.NumPoints(), 1);
    EXPECT_EQ(empty.GetPoint(0), glm::vec3(0.0f));
}

// The gaps between anchors are uneven on purpose, for example 10 and then 20. A control point
// placed too far out would leave the order along the line and make the path double back.
TEST(BezierPath, CollinearAnchorsKeepEveryPointOnTheirLineInOrder) {
    struct Case {
        std::vector<glm::vec3> anchors;
        float spacing;
    };
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}, 0.5f},
        {{{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}, 0.25f},
        {{{1, 2, 3}, {2, 4, 6}, {11, 22, 33}, {12, 24, 36}}, 0.5f},
        {{{5, 0, 0}, {-5, 0, 0}, {-6, 0, 0}, {-30, 0, 0}, {-31, 0, 0}}, 0.4f},
        {{{0, 0, 0}, {0, 0, 7}}, 0.5f},
    };
    for (const Case& c : cases) {
        const BezierPath path = Through(c.anchors, c.spacing);
        const glm::vec3 start = c.anchors.front();
        const glm::vec3 along = glm::normalize(c.anchors.back() - start);
        // The first point projects to 0, so any negative start value lets it pass.
        float previous = -1.0f;
        for (const glm::vec3& point : path.GetPoints()) {
            // The distance along the line. Multiplied back, it gives the nearest point on the
            // line, which the path's point must match. The tolerance grows with the distance: at
            // 30 it is 0.00031.
            const float t = glm::dot(point - start, along);
            EXPECT_TRUE(Near(point, start + t * along, 1e-5f * (1.0f + std::abs(t))));
            EXPECT_GE(t, previous);
            previous = t;
        }
    }
}

TEST(BezierPath, RightAngleCornerGetsSymmetricControlPoints) {
    const BezierPath path = Through({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    // The corner's tangent bisects the turn: along (1, 0, 1); each control point lies half the
    // neighbouring chord (10) from the corner, and the end controls halfway to those.
    const float h = 5.0f / std::sqrt(2.0f);
    // With h about 3.54, the control before the corner is (-3.54, 0, 6.46), and the first control
    // is half of that, (-1.77, 0, 3.23), as the path starts at the origin.
    const std::vector<glm::vec3> expected = {
        {0, 0, 0},      {-h / 2, 0, (10 - h) / 2},     {-h, 0, 10 - h}, {0, 0, 10},
        {h, 0, 10 + h}, {(10 + h) / 2, 0, 10 + h / 2}, {10, 0, 10}};
    ASSERT_EQ(path.NumPoints(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(Near(path.GetPoint(i), expected[static_cast<std::size_t>(i)], 1e-5f)) << "point " << i;
    }
}

TEST(BezierPath, InnerAnchorsAreSmoothJoints) {
    const BezierPath path = Through({{0, 0, 0}, {4, 1, 6}, {-2, 3, 11}, {1, -2, 20}, {7, 0, 21}}, 0.3f);
    // Visits the inner anchors at 3, 6 and 9 of the 13 points. The end anchors are left out
    // because they have a control point on one side only.
    for (int anchor = 3; anchor < path.NumPoints() - 1; anchor += 3) {
        const glm::vec3 in = path.GetPoint(anchor - 1) - path.GetPoint(anchor);
        const glm::vec3 out = path.GetPoint(anchor + 1) - path.GetPoint(anchor);
        // A dot product of -1 means that the two controls point in opposite directions, so the
        // path passes the anchor without a kink.
        EXPECT_NEAR(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1e-6f) << "anchor " << anchor;
        // Each side is scaled by its own chord, so the two lengths may differ: the joint is smooth
        // in direction, not symmetric.
        EXPECT_NEAR(glm::length(in), 0.3f * glm::distance(path.GetPoint(anchor - 3), path.GetPoint(anchor)),
                    1e-5f);
        EXPECT_NEAR(glm::length(out), 0.3f * glm::distance(path.GetPoint(anchor + 3), path.GetPoint(anchor)),
                    1e-5f);
    }
}

TEST(BezierPath, MovingAnAnchorSetsTheAutomaticControlsAgain) {
    BezierPath path = Through({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
    const auto before = path.GetRevision();
    ASSERT_TRUE(path.MovePoint(0, {0, 0, 5}));
    EXPECT_NE(path.GetRevision(), before);
    // After a move the whole path equals one built through the moved anchors, so no control point
    // keeps a trace of the old position.
    EXPECT_EQ(path.GetPoints(), Through({{0, 0, 5}, {0, 0, 10}, {0, 0, 30}}).GetPoints());
    ASSERT_TRUE(path.MovePoint(3, {2, 0, 12}));
    EXPECT_EQ(path.GetPoints(), Through({{0, 0, 5}, {2, 0, 12}, {0, 0, 30}}).GetPoints());
}

TEST(BezierPath, MovingAFreeAnchorCarriesItsControlPoints) {
    const std::vector<glm::vec3> authored = {{0, 0, 0}, {1, 0, 2}, {2, 0, 4}, {3, 0, 6},
                                             {4, 0, 8}, {5, 0, 9}, {6, 0, 9}};
    // Seven points are a valid count, so the optional holds a path and may be dereferenced.
    BezierPath path = *BezierPath::FromPoints(authored);
    // Shifts the anchor by (0, 1, 0), and points 2 and 4 shift with it.
    ASSERT_TRUE(path.MovePoint(3, {3, 1, 6}));
    // An end anchor has one control to carry: point 1 goes from (1, 0, 2) to (1, 0, 1).
    ASSERT_TRUE(path.MovePoint(0, {0, 0, -1}));
    // Point 5 is a control point and moves alone; its anchor at 6 and the other control at 4 stay.
    ASSERT_TRUE(path.MovePoint(5, {9, 9, 9}));
    const std::vector<glm::vec3> expected = {{0, 0, -1}, {1, 0, 1}, {2, 1, 4}, {3, 1, 6},
                                             {4, 1, 8},  {9, 9, 9}, {6, 0, 9}};
    EXPECT_EQ(path.GetPoints(), expected);
}

// Indices 1 and 5 are control points, which automatic mode doesn't let be moved by hand. Indices
// -1 and 7 lie outside the seven points, and 7 is refused in free mode as well.
TEST(BezierPath, RefusedMovesChangeNothing) {
    struct Case {
        ControlMode mode;
        int index;
    };
    for (const Case& c : {Case{ControlMode::Automatic, 1}, Case{ControlMode::Automatic, 5},
                          Case{ControlMode::Automatic, -1}, Case{ControlMode::Free, 7}}) {
        BezierPath path = Through({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
        path.SetControlMode(c.mode);
        // Taken after the mode is set, so it holds the revision the refused move must keep. A copy
        // has the same revision as its source.
        const BezierPath before = path;
        EXPECT_FALSE(path.MovePoint(c.index, {1, 1, 1})) << "index " << c.index;
        EXPECT_EQ(path.GetPoints(), before.GetPoints());
        EXPECT_EQ(path.GetRevision(), before.GetRevision());
    }
}

TEST(BezierPath, AppendingThenDeletingTheLastSegmentRestoresThePath) {
    BezierPath automatic = Through({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
    const BezierPath original = automatic;
    automatic.AddSegmentToEnd({0, 0, 50});
    ASSERT_EQ(automatic.NumPoints(), 10);
    EXPECT_EQ(automatic.GetPoints(), Through({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}, {0, 0, 50}}).GetPoints());
    // The last index, 9, is the anchor just added; deleting it takes its segment away and leaves
    // seven points.
    ASSERT_TRUE(automatic.DeleteSegment(automatic.NumPoints() - 1));
    EXPECT_EQ(automatic.GetPoints(), original.GetPoints());

    const std::vector<glm::vec3> authored = {{0, 0, 0}, {0, 0, 1}, {1, 0, 3}, {2, 0, 4}};
    BezierPath free = *BezierPath::FromPoints(authored);
    free.AddSegmentToEnd({2, 0, 10});
    ASSERT_EQ(free.NumPoints(), 7);
    EXPECT_EQ(free.GetPoint(6), glm::vec3(2, 0, 10));
    // The new segment leaves the old end the way the path arrived there: along (1, 0, 1).
    const glm::vec3 leaving = glm::normalize(free.GetPoint(4) - free.GetPoint(3));
    EXPECT_TRUE(Near(leaving, glm::normalize(glm::vec3(1, 0, 1)), 1e-6f));
    ASSERT_TRUE(free.DeleteSegment(6));
    // Exact equality shows that in free mode appending leaves the existing points untouched.
    EXPECT_EQ(free.GetPoints(), authored);
}

// Deleting an anchor takes three points away, so ten become seven and the anchors stay at every
// third index. An inner anchor goes with the controls on both sides, 2, 3 and 4. The first goes
// with the two controls after it, the last with the two before it.
TEST(BezierPath, DeletingAnyAnchorJoinsItsNeighbours) {
    std::vector<glm::vec3> authored;
    for (int i = 0; i < 10; ++i) {
        // The z coordinate equals the index, so a mismatch shows directly which points survived.
        authored.emplace_back(0.0f, 0.0f, static_cast<float>(i));
    }
    auto pick = [&](std::initializer_list<int> indices) {
        std::vector<glm::vec3> points;
        for (int i : indices) {
            points.push_back(authored[static_cast<std::size_t>(i)]);
        }
        return points;
    };
    struct Case {
        int anchor;
        std::vector<glm::vec3> remaining;
    };
    const std::vector<Case> cases = {
        {0, pick({3, 4, 5, 6, 7, 8, 9})}, {3, pick({0, 1, 5, 6, 7, 8, 9})}, {9, pick({0, 1, 2, 3, 4, 5, 6})}};
    for (const Case& c : cases) {
        BezierPath path = *BezierPath::FromPoints(authored);
        ASSERT_TRUE(path.DeleteSegment(c.anchor));
        EXPECT_EQ(path.GetPoints(), c.remaining) << "anchor " << c.anchor;
    }
}

TEST(BezierPath, RefusedDeletionsChangeNothing) {
    struct Case {
        std::vector<glm::vec3> anchors;
        int index;
    };
    // In order: a control point, an index past the end, a negative multiple of three, and the sole
    // anchor of a path, which must stay because a path keeps at least one point.
    const std::vector<Case> cases = {{{{0, 0, 0}, {0, 0, 10}}, 1},
                                     {{{0, 0, 0}, {0, 0, 10}}, 4},
                                     {{{0, 0, 0}, {0, 0, 10}}, -3},
                                     {{{0, 0, 0}}, 0}};
    for (const Case& c : cases) {
        BezierPath path = Through(c.anchors);
        const auto revision = path.GetRevision();
        EXPECT_FALSE(path.DeleteSegment(c.index)) << "index " << c.index;
        EXPECT_EQ(path.GetRevision(), revision);
    }
}

// Counts of the form 3 * n + 1 are accepted, including a single point with no segment. Others give
// an empty optional.
TEST(BezierPath, FromPointsNeedsThreePointsPerSegmentAndOne) {
    for (std::size_t count : {0u, 2u, 3u, 5u}) {
        EXPECT_FALSE(BezierPath::FromPoints(std::vector<glm::vec3>(count)).has_value()) << count;
    }
    for (std::size_t count : {1u, 4u, 7u}) {
        const auto path = BezierPath::FromPoints(std::vector<glm::vec3>(count));
        ASSERT_TRUE(path.has_value()) << count;
        EXPECT_EQ(path->NumPoints(), static_cast<int>(count));
        // Points handed in directly put the path in free mode, so the given controls are not
        // worked out anew.
        EXPECT_EQ(path->GetControlMode(), ControlMode::Free);
    }
}

TEST(BezierPath, EveryChangeGivesARevisionNoOtherPathHas) {
    BezierPath path = Through({{0, 0, 0}, {0, 0, 10}});
    const BezierPath twin = Through({{0, 0, 0}, {0, 0, 10}});
    const BezierPath copy = path;
    EXPECT_NE(path.GetRevision(), twin.GetRevision());
    // A copy has the same points, so it may share the revision. The twin has equal points too but
    // was built separately and gets its own.
    EXPECT_EQ(path.GetRevision(), copy.GetRevision());

    // Listed in the order the revisions were given out: the path was built before its twin. The
    // final loop needs this order.
    std::vector<std::uint64_t> seen = {path.GetRevision(), twin.GetRevision()};
    path.AddSegmentToEnd({0, 0, 20});
    seen.push_back(path.GetRevision());
    path.MovePoint(0, {0, 0, 1});
    seen.push_back(path.GetRevision());
    // After the append there are seven points, and 6 is the end anchor.
    path.DeleteSegment(6);
    seen.push_back(path.GetRevision());
    path.SetControlSpacing(0.3f);
    seen.push_back(path.GetRevision());
    // Assignment takes over the other path's revision and doesn't make a new one, so here the
    // path's number goes back down.
    path = twin;
    EXPECT_EQ(path.GetRevision(), twin.GetRevision());
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // Strict growth from one entry to the next also proves that no two are equal.
        EXPECT_GT(seen[i], seen[i - 1]);
    }
}

}  // namespace
