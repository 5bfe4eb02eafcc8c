/*
 * Exercises a path cache through repeated reads: each test builds a Bézier description, reads its
 * sampled form through Get, changes the description, placement or settings, and reads again.
 * Lengths and points show whether the new state was picked up, while the rebuild counter shows
 * whether sampling was repeated. The order of edits and reads matters, because each expected count
 * includes the builds before it.
 */
#include <gtest/gtest.h>

#include "engine/paths/PathCache.hpp"
#include "engine/paths/PathTestSupport.hpp"

namespace {

using Engine::BezierPath;
using Engine::PathCache;
using Engine::PathPlacement;
using PathTest::Near;
using PathTest::Through;

TEST(PathCache, RebuildsOnlyAfterTheDescriptionOrPlacementChanged) {
    BezierPath road = Through({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
    PathCache cache;
    PathPlacement placement;
    EXPECT_NEAR(cache.Get(road, placement).GetLength(), 30.0f, 1e-4f);
    cache.Get(road, placement);
    // Two reads with unchanged inputs count as one build, so the second must have reused the first
    // result.
    EXPECT_EQ(cache.GetRebuildCount(), 1u);

    road.MovePoint(0, {0, 0, -10});
    EXPECT_FALSE(cache.IsCurrent(road, placement));
    // The road now runs from z = -10 to z = 30, hence 40.
    EXPECT_NEAR(cache.Get(road, placement).GetLength(), 40.0f, 1e-4f);
    EXPECT_TRUE(Near(cache.Get(road, placement).GetPointAtDistance(0.0f), {0, 0, -10}, 1e-5f));
    EXPECT_EQ(cache.GetRebuildCount(), 2u);

    placement.position = {0, 0, 5};
    EXPECT_TRUE(Near(cache.Get(road, placement).GetPointAtDistance(0.0f), {0, 0, -5}, 1e-5f));
    // A separate placement object with equal values must not cause a fourth build: the comparison
    // goes by value, not by identity.
    cache.Get(road, PathPlacement{{0, 0, 5}, {1, 0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(cache.GetRebuildCount(), 3u);
}

TEST(PathCache, ReplacedDescriptionIsReadFresh) {
    BezierPath road = Through({{0, 0, 0}, {0, 0, 10}});
    PathCache cache;
    cache.Get(road, {});
    road = Through({{0, 0, 0}, {0, 0, 25}});
    EXPECT_NEAR(cache.Get(road, {}).GetLength(), 25.0f, 1e-4f);

    const auto builds = cache.GetRebuildCount();
    cache.Invalidate();
    cache.Get(road, {});
    cache.SetSettings({.maxSpacing = 1.0});
    EXPECT_GT(cache.Get(road, {}).NumSamples(), 2);
    cache.Rebuild(road, {});
    // One build each for the read after Invalidate, the read after SetSettings, and Rebuild, which
    // builds even though nothing changed.
    EXPECT_EQ(cache.GetRebuildCount(), builds + 3);
}

// The end stretch of a level: its object stands just before the end of a 30-unit road, its first
// anchor is pulled onto the road's end, one segment is added and later taken away again.
TEST(PathCache, EndStretchFollowsMovedAddedAndDeletedSegments) {
    BezierPath stretch = Through({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    const int authoredPoints = stretch.NumPoints();
    const PathPlacement placement{{0, 0, 29.95f}, {1, 0, 0, 0}, {1, 1, 1}};
    PathCache cache;
    ASSERT_NEAR(cache.Get(stretch, placement).GetLength(), 10.0f, 1e-4f);

    // Points are stored in the object's space, so the world target is converted first: 30 - 29.95
    // gives local z = 0.05, leaving 10 - 0.05 = 9.95 units.
    stretch.MovePoint(0, placement.InverseTransformPoint({0, 0, 30}));
    EXPECT_NEAR(cache.Get(stretch, placement).GetLength(), 9.95f, 1e-4f);
    EXPECT_TRUE(Near(cache.Get(stretch, placement).GetPointAtDistance(0.0f), {0, 0, 30}, 1e-5f));

    const glm::vec3 end = stretch.GetPoint(stretch.NumPoints() - 1);
    stretch.AddSegmentToEnd({end.x, end.y * 2.5f, end.z * 2.5f});
    const auto& lengthened = cache.Rebuild(stretch, placement);
    EXPECT_NEAR(lengthened.GetLength(), 24.95f, 1e-4f);
    // A segment adds three points, so the former last anchor is now fourth from the end: index 6
    // of 10.
    const glm::vec3 oldEnd = placement.TransformPoint(stretch.GetPoint(stretch.NumPoints() - 4));
    EXPECT_NEAR(lengthened.GetClosestDistanceAlongPath(oldEnd), 9.95f, 1e-4f);
    EXPECT_TRUE(Near(lengthened.GetPointAtDistance(17.45f), {0, 0, 47.45f}, 1e-4f));

    ASSERT_TRUE(stretch.DeleteSegment(stretch.NumPoints() - 1));
    EXPECT_EQ(stretch.NumPoints(), authoredPoints);
    EXPECT_NEAR(cache.Get(stretch, placement).GetLength(), 9.95f, 1e-4f);
}

}  // namespace
