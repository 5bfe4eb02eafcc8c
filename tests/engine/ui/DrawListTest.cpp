/*
 * Checks what the UI hands to a renderer: which graphics are listed, in what order, with what
 * rectangle and opacity, and which part of a filled image is shown. The draw-list tests build a
 * small hierarchy in a UiWorld, let BuildDrawList fill a vector and compare its items by index, so
 * those checks rest on the order verified first. The fill tests need no world: they set up a bare
 * Image and read the result of each setter straight back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTestSupport.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

// Reads the name through graphic because an item is an image or a text, and image is null for a
// text.
std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> names;
    for (const auto& i : items)
        names.push_back(i.graphic->GetName());
    return names;
}

TEST(DrawList, HierarchyOrderWithGroupsAndCanvases) {
    UiWorld w({500, 500});  // half a pixel per unit
    auto& back = w.Element("Back", {0, 0}, {1000, 1000});
    back.AddComponent<Image>().SetSprite("bg");
    auto& window = w.Element("Window", {100, 100}, {400, 200});
    auto& outer = window.AddComponent<CanvasGroup>();
    outer.SetAlpha(0.5f);
    auto& label = w.Element("Label", {10, 10}, {100, 50}, &window);
    auto& text = label.AddComponent<Text>();
    text.SetText("Level 3");
    text.SetColor({1, 0, 0, 0.8f});
    auto& inner = w.Element("Inner", {0, 0}, {50, 50}, &window);
    inner.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    inner.AddComponent<Image>();
    w.Element("Hidden", {0, 0}, {50, 50}, &window).AddComponent<Image>().SetAlpha(0.0f);
    auto& off = w.Element("Off", {0, 0}, {50, 50});
    off.AddComponent<Image>();
    off.SetActive(false);
    w.Element("Disabled", {0, 0}, {50, 50}).AddComponent<Image>().SetEnabled(false);

    auto& popupObject = w.runtime.CreateObject("Popup");
    popupObject.AddComponent<Canvas>().SetSortOrder(2);
    popupObject.AddComponent<Image>();
    // Order 3 against the popup's 2 puts this canvas on top although the popup was made later, so
    // Popup comes first in the list and Back gets index 1.
    w.canvas->SetSortOrder(3);

    std::vector<UiDrawItem> items;
    w.Ui().BuildDrawList(items);
    // The popup canvas is below; transparent, switched-off and disabled graphics are left out.
    ASSERT_EQ(Names(items), (std::vector<std::string>{"Popup", "Back", "Label", "Inner"}));
    EXPECT_EQ(items[1].image->GetSprite(), "bg");
    EXPECT_EQ(items[1].screenRect, (UiRect{{0, 0}, {500, 500}}));
    EXPECT_EQ(items[2].text, &text);
    EXPECT_EQ(items[2].image, nullptr);
    // The label starts at 100 + 10 = 110 units, which is 55 pixels at half a pixel per unit; its
    // 100 x 50 units become 50 x 25.
    EXPECT_EQ(items[2].screenRect, (UiRect{{55, 55}, {50, 25}}));
    EXPECT_EQ(items[2].pixelsPerUnit, glm::vec2(0.5f));
    EXPECT_FLOAT_EQ(items[2].groupAlpha, 0.5f);
    // The label's own alpha 0.8 times the group's 0.5 gives 0.4, and the red stays as it was set.
    EXPECT_EQ(items[2].Color(), glm::vec4(1, 0, 0, 0.4f));
    EXPECT_FLOAT_EQ(items[3].groupAlpha, 0.25f);  // nested groups multiply

    outer.SetEnabled(false);
    // The vector goes in again uncleared, so the old items have to be replaced for index 2 to be
    // the label with its new opacity.
    w.Ui().BuildDrawList(items);
    EXPECT_FLOAT_EQ(items[2].groupAlpha, 1.0f);
    outer.SetEnabled(true);
    // Label and Inner have alphas of their own above zero; the group's zero is what removes them.
    outer.SetAlpha(0.0f);
    w.Ui().BuildDrawList(items);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Popup", "Back"}));
}

TEST(DrawList, RichRunsTakeTheirOwnColourAndTheLabelsOpacity) {
    UiWorld w;
    auto& o = w.Element("Policy", {0, 0}, {500, 100});
    auto& text = o.AddComponent<RichText>();
    text.SetText("a <#0099ff>b</color>");
    text.SetColor({1, 1, 1, 0.5f});
    o.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    std::vector<UiDrawItem> items;
    w.Ui().BuildDrawList(items);
    // Both runs share one item; the size is asserted because the item is indexed below.
    ASSERT_EQ(items.size(), 1u);
    const auto& runs = text.GetRuns();
    ASSERT_EQ(runs.size(), 2u);
    // A run without a colour takes the label's, with 0.5 x 0.5 = 0.25 as alpha.
    EXPECT_EQ(items[0].RunColor(runs[0]), glm::vec4(1, 1, 1, 0.25f));
    // A run's own colour replaces the label's red, green and blue, but the label's alpha and the
    // group's still scale it.
    EXPECT_EQ(items[0].RunColor(runs[1]), glm::vec4(0, 0x99 / 255.0f, 1, 0.25f));
}

TEST(ImageFill, TheFillAmountStaysWithinZeroAndOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs of the amount set and the amount read back. NaN needs its own row because it fails
    // every ordered comparison, so a plain clamp would let it through.
    const float cases[][2] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f},
                              {1.0f, 1.0f},  {2.0f, 1.0f}, {nan, 0.0f}};
    Image image;
    for (const auto& c : cases) {
        image.SetFillAmount(c[0]);
        EXPECT_FLOAT_EQ(image.GetFillAmount(), c[1]) << c[0];
    }
}

TEST(ImageFill, TheShownPartFollowsMethodAndOrigin) {
    struct Case {
        FillMethod method;
        int origin;
        // The part is in the units of the full rectangle, the picture in fractions of the image
        // from 0 to 1.
        UiRect part, picture;
    };
    const UiRect full{{10, 20}, {100, 50}};
    // A quarter of 100 x 50 is 25 wide or 12.5 high. Origin 1 fills from the far side, so the part
    // starts at 10 + 75 = 85 or 20 + 37.5 = 57.5. A radial fill keeps the whole rectangle, as its
    // cut is an angle.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {{10, 20}, {25, 50}}, {{0, 0}, {0.25f, 1}}},
        {FillMethod::Horizontal, 1, {{85, 20}, {25, 50}}, {{0.75f, 0}, {0.25f, 1}}},
        {FillMethod::Vertical, 0, {{10, 20}, {100, 12.5f}}, {{0, 0}, {1, 0.25f}}},
        {FillMethod::Vertical, 1, {{10, 57.5f}, {100, 12.5f}}, {{0, 0.75f}, {1, 0.25f}}},
        {FillMethod::Radial, 0, full, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        Image image;
        image.SetType(ImageType::Filled);
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(0.25f);
        UiRect picture;
        EXPECT_EQ(image.FilledPart(full, &picture), c.part) << static_cast<int>(c.method) << "/" << c.origin;
        EXPECT_EQ(picture, c.picture) << static_cast<int>(c.method) << "/" << c.origin;
    }
    Image simple;
    simple.SetFillAmount(0.25f);  // ignored by a simple image
    EXPECT_EQ(simple.FilledPart(full), full);

    Image radial;
    radial.SetType(ImageType::Filled);
    radial.SetFillMethod(FillMethod::Radial);
    radial.SetFillOrigin(2);
    // Half of a full turn is 180 degrees. The sign gives the direction: negative is clockwise,
    // which holds until it is switched off below.
    radial.SetFillAmount(0.5f);
    EXPECT_FLOAT_EQ(radial.FilledSector().startDegrees, 90.0f);
    EXPECT_FLOAT_EQ(radial.FilledSector().sweepDegrees, -180.0f);
    radial.SetFillClockwise(false);
    EXPECT_FLOAT_EQ(radial.FilledSector().sweepDegrees, 180.0f);
}

}  // namespace
