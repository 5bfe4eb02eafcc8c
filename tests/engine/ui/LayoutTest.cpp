#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

// Compares within 0.001, since scaling and pivots leave rounding errors; the text names the row or
// step that failed.
void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

// The size is the anchors' span of the parent plus sizeDelta. The pivot point lies at the pivot's
// fraction of that span, moved by the anchored position, and the lower-left corner is the pivot
// point minus pivot times size. For "pivot off the anchor": the anchor is at (250, 1500), the
// position makes it (255, 1495), and taking off (0, 1) x (40, 30) gives (255, 1465).
TEST(RectLayout, AnchorsPivotsAndOffsetsTable) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        glm::vec2 min, size;  // expected, in canvas units
    };
    // The canvas is 1000 x 2000 units.
    const Case cases[] = {
        {"centred, fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {450, 975}, {100, 50}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {100, 50}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {890, 1930}, {100, 50}},
        {"pivot off the anchor",
         {.25f, .75f},
         {.25f, .75f},
         {0, 1},
         {5, -5},
         {40, 30},
         {255, 1465},
         {40, 30}},
        {"stretched over all", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 2000}},
        {"stretched, smaller", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -200}, {50, 100}, {900, 1800}},
        {"stretched, shortened at the bottom",
         {0, 0},
         {1, 1},
         {.5f, 1},
         {0, 0},
         {0, -100},
         {0, 100},
         {1000, 1900}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 150}, {0, 0}, {1000, 150}},
        {"stretched, pivot moved", {0, 0}, {1, 1}, {0, 0}, {30, 40}, {0, 0}, {30, 40}, {1000, 2000}},
        {"right half", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {500, 0}, {500, 2000}},
    };
    // The window has the canvas's proportions at half the size, so the scale is 0.5 whichever axis
    // is matched.
    UiWorld w({500, 1000}, {1000, 2000});
    for (const Case& c : cases) {
        // Objects of earlier rows stay on the canvas as siblings, which does not matter because a
        // rectangle depends on its parent.
        auto& o = w.runtime.CreateObject(c.what, &w.canvas->GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetAnchoredPosition(c.position);
        rt.SetSizeDelta(c.sizeDelta);
        ExpectRect(rt.GetCanvasRect(), c.min, c.size, c.what);
        // The own rectangle has its origin at the pivot; the window rectangle is half the canvas one.
        ExpectRect(rt.GetRect(), -c.pivot * c.size, c.size, std::string(c.what) + " (own space)");
        ExpectRect(rt.GetScreenRect(), c.min * 0.5f, c.size * 0.5f, std::string(c.what) + " (window)");
        EXPECT_EQ(rt.GetCanvas(), w.canvas);
    }
}

TEST(RectLayout, ChildrenFollowTheirParentAndItsTransform) {
    UiWorld w;
    auto& panel = w.Element("Panel", {100, 200}, {400, 300});
    auto& child = w.Stretched("Fill", &panel);
    child.GetComponent<RectTransform>()->SetSizeDelta({-20, -20});
    // With the pivot in the middle the 20 units come off evenly, 10 on each side; with a corner
    // pivot they would all come off the opposite sides.
    child.GetComponent<RectTransform>()->SetPivot({.5f, .5f});
    ExpectRect(child.GetComponent<RectTransform>()->GetCanvasRect(), {110, 210}, {380, 280},
               "stretched child");

    // The Transform moves the element on top of its anchored position and scales it about its pivot,
    // children with it.
    panel.GetTransform().SetLocalPosition({50, -100, 7});
    panel.GetTransform().SetLocalScale({2, 0.5f, 1});
    // The corner moves from (100, 200) by (50, -100) to (150, 100) and stays there under the
    // scale, while 400 x 300 becomes 800 x 150.
    ExpectRect(panel.GetComponent<RectTransform>()->GetCanvasRect(), {150, 100}, {800, 150}, "moved, scaled");
    // The child's margin of 10 is scaled too, to 20 across and 5 up: 150 + 20 = 170 and 100 + 5 =
    // 105.
    ExpectRect(child.GetComponent<RectTransform>()->GetCanvasRect(), {170, 105}, {760, 140}, "child of it");
    // The own space leaves the scale out: half of 380 x 280 lies to the left of and below the
    // central pivot.
    ExpectRect(child.GetComponent<RectTransform>()->GetRect(), {-190, -140}, {380, 280}, "child's own space");

    // An object without a RectTransform hands its parent's rectangle on.
    auto& group = w.runtime.CreateObject("Group", &panel.GetTransform());
    auto& inner = w.Stretched("Inner", &group);
    ExpectRect(inner.GetComponent<RectTransform>()->GetCanvasRect(), {150, 100}, {800, 150},
               "through a plain object");

    // Window point to element space and back.
    glm::vec2 local;
    // The way back undoes the move and then the scale: (550 - 150) / 2 = 200 and (175 - 100) / 0.5
    // = 150.
    ASSERT_TRUE(panel.GetComponent<RectTransform>()->ScreenToLocal({550, 175}, local));
    EXPECT_NEAR(local.x, 200.0f, 1e-3f);
    EXPECT_NEAR(local.y, 150.0f, 1e-3f);
    // A scale of zero on one axis cannot be inverted, so the call returns false; callers have to
    // check that before they use the point.
    panel.GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(panel.GetComponent<RectTransform>()->ScreenToLocal({550, 175}, local));
}

// A rectangle below its least size is laid out at that size (in its own proportions) and scaled down
// about its pivot to the place it has; its children keep their layout, smaller.
TEST(RectLayout, ALeastSizeScalesTheWholeElementDown) {
    struct Case {
        const char* what;
        glm::vec2 canvas;               // the canvas, in units (window 500 wide)
        glm::vec2 minSize, landscapeMinSize;
        glm::vec2 ownSize;              // expected: the rectangle it is laid out in
        float scale;                    // expected: drawn at this scale
    };
    const Case cases[] = {
        {"room enough", {1000, 2000}, {900, 1500}, {0, 0}, {1000, 2000}, 1.0f},
        {"too short", {1000, 2000}, {900, 2500}, {0, 0}, {1250, 2500}, 0.8f},
        {"too narrow", {1000, 2000}, {2000, 0}, {0, 0}, {2000, 4000}, 0.5f},
        {"both, the tighter wins", {1000, 2000}, {1250, 4000}, {0, 0}, {2000, 4000}, 0.5f},
        {"landscape takes its own", {2000, 1000}, {900, 2500}, {0, 1250}, {2500, 1250}, 0.8f},
        {"landscape without one", {2000, 1000}, {900, 2500}, {0, 0}, {2000, 1000}, 1.0f},
    };
    for (const Case& c : cases) {
        UiWorld w({500, static_cast<int>(500.0f * c.canvas.y / c.canvas.x)}, c.canvas);
        auto& window = w.Stretched("Window");
        auto* rt = window.GetComponent<RectTransform>();
        rt->SetPivot({0.5f, 0.5f});
        rt->SetMinSize(c.minSize, c.landscapeMinSize);
        auto& corner = w.Element("Corner", {0, 0}, {100, 100}, &window);
        ExpectRect(rt->GetRect(), -c.ownSize * 0.5f, c.ownSize, std::string(c.what) + " (own space)");
        // It fills the same place in the canvas, whatever its scale.
        ExpectRect(rt->GetCanvasRect(), {0, 0}, c.canvas, c.what);
        ExpectRect(corner.GetComponent<RectTransform>()->GetCanvasRect(), {0, 0}, glm::vec2(100 * c.scale),
                   std::string(c.what) + " (a child)");
    }
}

TEST(RectLayout, ElementsOutsideACanvasAreLaidOutInAParentOfNoSize) {
    UiWorld w;
    auto& o = w.runtime.CreateObject("Loose");
    auto& rt = o.AddComponent<RectTransform>();
    // Stretched anchors span nothing here, so sizeDelta alone gives 40 x 20, centred on the origin
    // by the default pivot.
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({40, 20});
    EXPECT_EQ(rt.GetCanvas(), nullptr);
    ExpectRect(rt.GetCanvasRect(), {-20, -10}, {40, 20}, "no canvas");
}

// The factor blends the width ratio and the height ratio in log space, which is width ratio^(1 -
// match) x height ratio^match. For the taller phone the ratios are 1 and 2400 / 1920 = 1.25, so a
// match of 0.5 gives the square root of 1.25, about 1.118. A zero width in the window or the
// reference gives 1, so that nothing is later multiplied or divided by zero.
TEST(CanvasScaling, ScaleFactorTable) {
    struct Case {
        glm::vec2 screen, reference;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, {1080, 1920}, 0.0f, 0.5f},  // same shape: every match agrees
        {{540, 960}, {1080, 1920}, 1.0f, 0.5f},
        {{1080, 2400}, {1080, 1920}, 0.0f, 1.0f},              // taller phone, width matched
        {{1080, 2400}, {1080, 1920}, 1.0f, 1.25f},             // height matched
        {{1080, 2400}, {1080, 1920}, 0.5f, std::sqrt(1.25f)},  // halfway, in log space
        {{1080, 2400}, {1080, 1920}, 7.0f, 1.25f},             // match clamped
        {{0, 960}, {1080, 1920}, 0.0f, 1.0f},                  // no window yet
        {{540, 960}, {0, 1920}, 0.0f, 1.0f},                   // no reference
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen, c.reference, c.match), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScaling, TheCanvasTakesTheWindowShapeOnTheUnmatchedAxis) {
    UiWorld w({1080, 2400}, {1080, 1920});
    EXPECT_EQ(w.canvas->GetPixelRect(), (UiRect{{0, 0}, {1080, 2400}}));
    EXPECT_NEAR(w.canvas->GetSize().x, 1080.0f, 1e-3f);
    EXPECT_NEAR(w.canvas->GetSize().y, 2400.0f, 1e-3f);
    // Matching the height raises the scale from 1 to 1.25, so the canvas measures 1080 / 1.25 =
    // 864 by 2400 / 1.25 = 1920 units.
    w.canvas->SetMatchWidthOrHeight(1.0f);
    EXPECT_NEAR(w.canvas->GetSize().x, 864.0f, 1e-3f);
    EXPECT_NEAR(w.canvas->GetSize().y, 1920.0f, 1e-3f);
    // The window's centre has to land on the canvas's centre, and the same point converted back
    // has to give the pixel again.
    const glm::vec2 p = w.canvas->ScreenToCanvas({540, 1200});
    EXPECT_NEAR(p.x, 432.0f, 1e-3f);
    EXPECT_NEAR(p.y, 960.0f, 1e-3f);
    EXPECT_NEAR(w.canvas->CanvasToScreen(p).x, 540.0f, 1e-3f);

    // A stretched element follows a window that changes size.
    auto& full = w.Stretched("Full");
    // No frame is run between the resize and the reading, so the rectangle has to follow the new
    // screen size by itself.
    w.platform.SetScreen({2400, 1080}, 160.0f);
    ExpectRect(full.GetComponent<RectTransform>()->GetScreenRect(), {0, 0}, {2400, 1080}, "after the resize");
}

TEST(CanvasScaling, PixelsToCanvasUnitsByTheHeights) {
    // 75 pixels of a 960-pixel-high window on a canvas 640 units high are 50 units.
    UiWorld w({540, 960}, {360, 640});
    // Both ratios are 1.5 here (540 / 360 and 960 / 640); matching the height keeps the canvas 640
    // units high even if the window's width in this test is changed.
    w.canvas->SetMatchWidthOrHeight(1.0f);
    const float units = 75.0f / w.canvas->GetPixelRect().Height() * w.canvas->GetRect().Height();
    EXPECT_NEAR(units, 50.0f, 1e-4f);
    EXPECT_NEAR(w.canvas->ScreenToCanvas({0, 75}).y, 50.0f, 1e-4f);
}

}  // namespace
