#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/gl/GlyphHinter.hpp"

using Backends::GlyphHinter;
using Backends::GlyphOutline;
using Backends::GlyphZones;

namespace {

using Step = GlyphOutline::Step;

// A closed contour through `corners`, in the order given.
void AddContour(GlyphOutline& outline, const std::vector<glm::vec2>& corners) {
    outline.vertices.push_back({Step::Move, corners.front()});
    for (std::size_t i = 1; i < corners.size(); ++i)
        outline.vertices.push_back({Step::Line, corners[i]});
    outline.vertices.push_back({Step::Line, corners.front()});
}

// A bar from x 1 to 9 between the heights given, clockwise (TrueType's way) or not (PostScript's).
void AddBar(GlyphOutline& outline, float bottom, float top, bool clockwise = true) {
    std::vector<glm::vec2> corners{{1, bottom}, {1, top}, {9, top}, {9, bottom}};
    if (!clockwise)
        std::reverse(corners.begin(), corners.end());
    AddContour(outline, corners);
}

std::vector<float> Heights(const GlyphOutline& outline) {
    std::vector<float> heights;
    for (const GlyphOutline::Vertex& v : outline.vertices)
        heights.push_back(v.to.y);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
}

bool OnARow(float y) {
    return std::abs(y - std::round(y)) < 1e-4f;
}

// A stroke ends on a row boundary below and keeps its thickness but for a small part of a pixel, in
// either way round of the contours; nothing moves sideways.
TEST(GlyphHinter, AStrokeLandsOnARowAndKeepsItsThickness) {
    for (const bool clockwise : {true, false})
        for (const auto& [bottom, top] :
             {std::pair{3.3f, 4.9f}, std::pair{7.6f, 8.7f}, std::pair{2.45f, 5.55f}}) {
            GlyphOutline outline;
            AddBar(outline, bottom, top, clockwise);
            const GlyphOutline before = outline;
            GlyphHinter::Hint(outline, {}, 20.0f);
            const std::vector<float> heights = Heights(outline);
            ASSERT_EQ(heights.size(), 2u);
            EXPECT_TRUE(OnARow(heights[0])) << bottom << " went to " << heights[0];
            EXPECT_NEAR(heights[1] - heights[0], top - bottom, 0.3f) << bottom;
            EXPECT_GE(heights[1] - heights[0], 1.0f);
            for (std::size_t i = 0; i < outline.vertices.size(); ++i)
                EXPECT_EQ(outline.vertices[i].to.x, before.vertices[i].to.x);
        }
}

// A hairline is drawn at least most of a pixel thick, so that it shows as a line, not a grey smear.
TEST(GlyphHinter, AHairlineGetsMostOfAPixel) {
    GlyphOutline outline;
    AddBar(outline, 5.2f, 5.6f);
    GlyphHinter::Hint(outline, {}, 20.0f);
    const std::vector<float> heights = Heights(outline);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_GE(heights[1] - heights[0], 0.87f);
    EXPECT_TRUE(OnARow(heights[0]));
}

// The tops of letters at the x-height go to one row, round ones too while their overshoot is under half
// a pixel; with an overshoot of a pixel they stand a row higher.
TEST(GlyphHinter, TopsAtTheXHeightShareARow) {
    for (const float overshoot : {0.3f, 1.1f}) {
        GlyphZones zones;
        zones.xHeight = {10.3f, 10.3f + overshoot};
        GlyphOutline flat, round;
        AddBar(flat, 8.6f, 10.3f);
        AddBar(round, 8.7f, 10.3f + overshoot);
        GlyphHinter::Hint(flat, zones, 20.0f);
        GlyphHinter::Hint(round, zones, 20.0f);
        EXPECT_FLOAT_EQ(Heights(flat).back(), 11.0f);  // above 10.3: hinted fonts raise the x-height
        EXPECT_FLOAT_EQ(Heights(round).back(), overshoot < 0.5f ? 11.0f : 12.0f) << overshoot;
    }
}

// Points between moved edges move in proportion, so a glyph's parts keep their order from bottom to
// top; a slanted side is no edge and only follows.
TEST(GlyphHinter, PointsBetweenEdgesFollowInOrder) {
    GlyphOutline outline;
    AddBar(outline, 0.4f, 1.6f);
    AddBar(outline, 9.3f, 10.6f);
    // A slanted quadrilateral between the bars.
    AddContour(outline, {{2, 3.3f}, {4, 7.7f}, {6, 7.7f}, {4, 3.3f}});
    GlyphHinter::Hint(outline, {}, 20.0f);
    const std::vector<float> heights = Heights(outline);
    ASSERT_EQ(heights.size(), 6u);
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
    EXPECT_TRUE(OnARow(heights[0]));
    EXPECT_TRUE(OnARow(heights[4]));
}

// The flat extremes of curves count as edges: the top and bottom of an "o" of quadratic curves.
TEST(GlyphHinter, TheFlatExtremesOfCurvesAreEdges) {
    GlyphOutline outline;
    // A ring, outer contour clockwise, inner counter-clockwise, each of four quadratic arcs.
    const auto ring = [&](float r, float cy, bool clockwise) {
        const float s = clockwise ? -1.0f : 1.0f;
        const glm::vec2 c{5.0f, cy};
        const glm::vec2 points[] = {{0, -r}, {s * r, 0}, {0, r}, {-s * r, 0}};
        outline.vertices.push_back({Step::Move, c + points[0]});
        for (int i = 1; i <= 4; ++i) {
            const glm::vec2 from = points[i - 1], to = points[i % 4];
            outline.vertices.push_back({Step::Quad, c + to, c + glm::vec2(to.x + from.x, to.y + from.y)});
        }
    };
    ring(5.2f, 5.1f, true);
    ring(3.6f, 5.1f, false);
    const std::vector<GlyphHinter::Edge> edges = GlyphHinter::Edges(outline);
    ASSERT_EQ(edges.size(), 4u);
    std::vector<std::pair<float, bool>> found;
    for (const GlyphHinter::Edge& e : edges)
        found.emplace_back(e.y, e.top);
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(found[0].first, -0.1f, 1e-4f);
    EXPECT_FALSE(found[0].second);  // the bottom of the ring: ink above
    EXPECT_TRUE(found[1].second);   // the counter's bottom: the top of the lower stroke
    EXPECT_FALSE(found[2].second);
    EXPECT_TRUE(found[3].second);
}

}  // namespace
