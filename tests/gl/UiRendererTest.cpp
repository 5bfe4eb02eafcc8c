/*
 * Checks which UI items let the renderer skip what lies behind them. The test puts one image per
 * case into a small UI world, has the UI system build its draw list, and asks CoversScreen about
 * each resulting item. The style set on the renderer decides the shape and frame of a sprite,
 * while the item brings its rectangle, alpha, type and model, so a case can fail on either side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/gl/UiRenderer.hpp"
#include "engine/ui/UiTestSupport.hpp"

namespace {

using Engine::UiStyle;

// The window draws neither the world nor the UI under an item that covers the screen, so only an item
// that hides every pixel behind it may count: opaque, square, unframed, over the whole drawable.
TEST(UiRendererCover, OnlyAnOpaqueSquareOverTheWholeScreenHidesWhatIsUnderIt) {
    const glm::ivec2 screen{540, 960};
    UiTest::UiWorld w(screen, glm::vec2(screen));
    Backends::UiRenderer renderer;  // the cover test reads the style and the item, no GL
    UiStyle style = UiStyle::Default();
    // "ui/framed_background" contains both of the first two names, so the framed entry stands
    // ahead of the plain one; "ui/panel" contains neither and is left to the last, rounded entry.
    style.looks = {{"framed_background", UiStyle::Shape::Square, 0.0f, false, 3.0f},
                   {"background", UiStyle::Shape::Square, 0.0f},
                   {"", UiStyle::Shape::Rounded, 24.0f}};
    renderer.SetStyle(style);

    // The defaults describe an opaque plain image that does not cover, so a refused case spells
    // out little more than its reason.
    struct Case {
        const char* name;
        glm::vec2 min, size;
        const char* sprite;
        float alpha = 1.0f;
        bool filled = false;
        const char* model = "";
        bool covers = false;
    };
    // Overhanging runs from -20 to 560 by 980, past all four edges. AboveTheBanner spans 58 to 960
    // and leaves a strip of 58 rows; OnePixelShort spans 1 to 540 and leaves one column.
    const Case cases[] = {
        {"Loading", {0, 0}, {540, 960}, "ui/loading_background", 1.0f, false, "", true},
        {"Overhanging", {-20, -20}, {580, 1000}, "ui/loading_background", 1.0f, false, "", true},
        {"Dimmed", {0, 0}, {540, 960}, "ui/popup_background", 0.6f},
        {"Rounded", {0, 0}, {540, 960}, "ui/panel"},
        {"Framed", {0, 0}, {540, 960}, "ui/framed_background"},
        {"AboveTheBanner", {0, 58}, {540, 902}, "ui/loading_background"},
        {"OnePixelShort", {1, 0}, {539, 960}, "ui/loading_background"},
        {"Filled", {0, 0}, {540, 960}, "ui/loading_background", 1.0f, true},
        {"Model", {0, 0}, {540, 960}, "ui/loading_background", 1.0f, false, "Razor"},
    };
    for (const Case& c : cases) {
        auto& image = w.Element(c.name, c.min, c.size).AddComponent<Engine::Image>();
        image.SetSprite(c.sprite);
        image.SetAlpha(c.alpha);
        image.SetModel(c.model);
        if (c.filled) {
            image.SetType(Engine::ImageType::Filled);
            // Even at a fill amount of 1 the Filled type is expected not to count as covering.
            image.SetFillAmount(1.0f);
        }
    }
    std::vector<Engine::UiDrawItem> items;
    w.Ui().BuildDrawList(items);
    ASSERT_EQ(items.size(), std::size(cases));
    // Items are matched by name, so the order of the draw list does not matter.
    for (const Case& c : cases) {
        const Engine::UiDrawItem* item = nullptr;
        for (const Engine::UiDrawItem& i : items)
            if (i.graphic->GetName() == c.name)
                item = &i;
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(renderer.CoversScreen(*item, screen), c.covers) << c.name;
    }
}

}  // namespace
