#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "backends/gl/IconRasterizer.hpp"
#include "engine/core/Resources.hpp"

namespace {

using Backends::IconRasterizer;
using Part = Engine::UiStyle::IconPart;

Part Circle(glm::vec2 centre, float radius, float stroke = 0.0f, bool cut = false) {
    Part p;
    p.kind = Part::Kind::Circle;
    p.points = {centre};
    p.radius = radius;
    p.stroke = stroke;
    p.cut = cut;
    return p;
}

// Coverage at the point (x, y) of the icon's square in a bitmap of `pixels`.
int At(const std::vector<std::uint8_t>& bitmap, int pixels, float x, float y) {
    const int column =
        std::clamp(static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(pixels)), 0, pixels - 1);
    const int row =
        std::clamp(static_cast<int>((1.0f - y) * 0.5f * static_cast<float>(pixels)), 0, pixels - 1);
    return bitmap[static_cast<std::size_t>(row * pixels + column)];
}

// A disc is solid inside, empty outside and smooth at its edge; a cut takes its part away; a stroke
// is a ring; the bitmap's top row is the top of the icon.
TEST(IconRasterizer, FillsCutsAndStrokesWithSmoothEdges) {
    const int n = 64;
    const auto disc = IconRasterizer::Draw({Circle({0.0f, 0.5f}, 0.4f)}, n);
    ASSERT_EQ(disc.size(), static_cast<std::size_t>(n * n));
    EXPECT_EQ(At(disc, n, 0.0f, 0.5f), 255);
    EXPECT_EQ(At(disc, n, 0.0f, -0.5f), 0) << "upside down";
    EXPECT_EQ(At(disc, n, 0.9f, 0.9f), 0);
    const auto partial =
        std::count_if(disc.begin(), disc.end(), [](std::uint8_t c) { return c > 0 && c < 255; });
    EXPECT_GT(partial, 40) << "the edge is anti-aliased";

    const auto holed = IconRasterizer::Draw({Circle({0, 0}, 0.8f), Circle({0, 0}, 0.3f, 0.0f, true)}, n);
    EXPECT_EQ(At(holed, n, 0.0f, 0.0f), 0);
    EXPECT_EQ(At(holed, n, 0.55f, 0.0f), 255);

    const auto ring = IconRasterizer::Draw({Circle({0, 0}, 0.6f, 0.2f)}, n);
    EXPECT_EQ(At(ring, n, 0.0f, 0.0f), 0);
    EXPECT_EQ(At(ring, n, 0.0f, 0.6f), 255);
    EXPECT_EQ(At(ring, n, 0.0f, 0.9f), 0);
}

// Each part's distance: negative inside, zero on its edge, positive outside.
TEST(IconRasterizer, EachKindOfPartKnowsItsInside) {
    Part rect;
    rect.kind = Part::Kind::Rect;
    rect.points = {{-0.5f, -0.25f}, {0.5f, 0.25f}};
    rect.radius = 0.1f;
    Part triangle;
    triangle.kind = Part::Kind::Polygon;
    triangle.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
    Part line;
    line.kind = Part::Kind::Line;
    line.points = {{-0.5f, 0.0f}, {0.5f, 0.0f}};
    line.stroke = 0.2f;
    Part arc;  // the upper half of a ring
    arc.kind = Part::Kind::Arc;
    arc.points = {{0.0f, 0.0f}};
    arc.radius = 0.5f;
    arc.degrees = {0.0f, 180.0f};
    arc.stroke = 0.1f;
    struct Case {
        const Part& part;
        glm::vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {rect, {0.0f, 0.0f}, true},      {rect, {0.49f, 0.24f}, false},  // the corner is rounded
        {rect, {0.0f, 0.3f}, false},     {triangle, {0.0f, 0.0f}, true},
        {triangle, {0.4f, 0.4f}, false}, {line, {0.3f, 0.05f}, true},
        {line, {0.3f, 0.15f}, false},    {line, {0.58f, 0.0f}, true},  // round cap
        {arc, {0.0f, 0.5f}, true},       {arc, {0.0f, -0.5f}, false},
        {arc, {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconRasterizer::Distance(c.part, c.p) < 0.0f, c.inside)
            << static_cast<int>(c.part.kind) << " at " << c.p.x << ", " << c.p.y;
    Part empty;  // no points: nothing anywhere
    EXPECT_GT(IconRasterizer::Distance(empty, {0.0f, 0.0f}), 0.0f);
}

// Every shipped icon draws something, leaves its corners clear and fills no more than its square.
TEST(IconRasterizer, TheShippedIconsDrawInsideTheirSquare) {
    const Engine::Resources data{std::filesystem::path(TRIMLINE_DATA_DIR)};
    const auto text = data.LoadText(Engine::UiStyle::kFile, ".json");
    ASSERT_TRUE(text);
    std::string error;
    const auto style = Engine::UiStyle::Parse(*text, "UiStyle.json", error);
    ASSERT_TRUE(style) << error;
    ASSERT_FALSE(style->icons.empty());
    for (const auto& [name, icon] : style->icons) {
        const int n = 48;
        const auto bitmap = IconRasterizer::Draw(icon, n);
        const auto covered =
            std::count_if(bitmap.begin(), bitmap.end(), [](std::uint8_t c) { return c > 128; });
        EXPECT_GT(covered, n * n / 12) << name;
        EXPECT_LT(covered, n * n * 3 / 4) << name;
        EXPECT_EQ(bitmap.front(), 0) << name;
        EXPECT_EQ(bitmap.back(), 0) << name;
    }
}

}  // namespace
