#include <gtest/gtest.h>

#include "UiTestSupport.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

// With the fixed rule a character is half the size wide and lines are 1.2 sizes apart.
TEST(TextFit, BestFitSizeTable) {
    struct Case {
        const char* text;
        glm::vec2 box;
        float fontSize, minSize, maxSize;
        bool bestFit;
        float size;  // the size laid out at
        std::size_t lines;
        bool fits;
    };
    const Case cases[] = {
        // Fits at its own size: nothing changes.
        {"NO ADS", {200, 60}, 40, 10, 0, true, 40, 1, true},
        // Too wide on one line and too tall on two: one line at the largest size that fits (13 x 0.5 x 30).
        {"KEINE WERBUNG", {200, 60}, 40, 10, 0, true, 30, 1, true},
        // Two lines fit when the box is tall enough for them: the size where they first fit.
        {"KEINE WERBUNG", {200, 110}, 40, 10, 0, true, 40, 2, true},
        // A word is never broken between characters to fit: the size shrinks instead (20 x 0.5 x 20).
        {"Datenschutzerklärung", {200, 400}, 40, 10, 0, true, 20, 1, true},
        // Japanese has no blanks: its lines break between characters, which is no cut word, so the
        // size stays (ten characters of 20 a line) ...
        {"をお読みいただき、同意のうえで", {200, 200}, 20, 10, 0, true, 20, 2, true},
        // ... but never before a closing mark, which goes down with the character before it.
        {"をお読みいただきます、同意", {200, 200}, 20, 10, 0, true, 20, 2, true},
        // Not below the minimum, even when the text then overflows.
        {"БЕЗ РЕКЛАМЫ", {100, 30}, 40, 20, 0, true, 20, 2, false},
        // The largest size tried is maxFontSize when it is given.
        {"NO ADS", {200, 60}, 20, 10, 40, true, 40, 1, true},
        // A box without a height limits only the width: two lines, each word whole.
        {"SEM ANÚNCIOS", {120, 0}, 40, 10, 0, true, 30, 2, true},
        // Without best fit the size stays and the text overflows.
        {"KEINE WERBUNG", {200, 60}, 40, 10, 0, false, 40, 2, false},
    };
    for (const Case& c : cases) {
        const std::vector<TextRun> runs{TextRun{c.text, std::nullopt, {}}};
        TextLayoutSettings s;
        s.box = c.box;
        s.fontSize = c.fontSize;
        s.bestFit = c.bestFit;
        s.minFontSize = c.minSize;
        s.maxFontSize = c.maxSize;
        TextLayout layout;
        layout.Build(runs, s, MonospaceTextMeasurer());
        EXPECT_FLOAT_EQ(layout.FontSize(), c.size) << c.text << " in " << c.box.x << "x" << c.box.y;
        EXPECT_EQ(layout.Lines().size(), c.lines) << c.text << " in " << c.box.x << "x" << c.box.y;
        EXPECT_EQ(layout.Fits(), c.fits) << c.text << " in " << c.box.x << "x" << c.box.y;
        // Lines are as tall as the size laid out at.
        for (const auto& line : layout.Lines()) {
            EXPECT_FLOAT_EQ(line.height, 1.2f * c.size) << c.text;
            const auto& first = layout.Spans()[line.firstSpan];
            EXPECT_NE(std::string_view(runs[first.run].text).substr(first.begin, 3), "、") << c.text;
        }
    }
}

// Proportional metrics of a fixture font: capitals a whole size wide, every other character half.
class CapitalsWide final : public TextMeasurer {
public:
    float Width(std::string_view utf8, float fontSize, std::string_view) const override {
        float w = 0.0f;
        for (const char c : utf8)
            w += (c >= 'A' && c <= 'Z') ? fontSize : 0.5f * fontSize;
        return w;
    }
    float LineHeight(float fontSize, std::string_view) const override { return fontSize; }
};

// What the draw list hands the renderer: the layout at the size best fit chose, recomputed when the
// text changes back, and the link hit-test on the same layout.
TEST(TextFit, TheDrawListCarriesTheFittedLayout) {
    UiWorld w;
    w.Ui().SetTextMeasurer(std::make_shared<CapitalsWide>());
    auto& button = w.Element("NoAds", {100, 100}, {300, 40});
    auto& label = button.AddComponent<RichText>();
    label.SetFontSize(50.0f);
    label.SetAlignment(TextAlignment::MiddleCenter);
    label.SetBestFit(true, 12.0f);
    label.SetText("KEINE <link=w>WERBUNG</link>");  // 12 capitals and a blank: 12.5 sizes wide

    std::vector<UiDrawItem> items;
    w.Ui().BuildDrawList(items);
    ASSERT_EQ(items.size(), 1u);
    const TextLayout& fitted = items[0].Layout(w.Ui().GetTextMeasurer());
    EXPECT_FLOAT_EQ(fitted.FontSize(), 24.0f);  // 12.5 x 24 = 300; two lines would need 20
    ASSERT_EQ(fitted.Lines().size(), 1u);
    EXPECT_LE(fitted.Bounds().size.x, 300.0f + 1e-3f);
    EXPECT_GE(fitted.Bounds().min.x, -1e-3f);
    // The link is where the smaller text draws it: "KEINE " takes 5.5 x 24 = 132 units.
    EXPECT_EQ(label.FindLinkAt({100 + 140, 120}), "w");
    EXPECT_EQ(label.FindLinkAt({100 + 120, 120}), "");

    // A shorter text is laid out afresh: only the box's height (40) holds it below 50 now.
    label.SetText("NO ADS");
    w.Ui().BuildDrawList(items);
    EXPECT_FLOAT_EQ(items[0].Layout(w.Ui().GetTextMeasurer()).FontSize(), 40.0f);
    label.SetFontSize(30.0f);
    w.Ui().BuildDrawList(items);
    EXPECT_FLOAT_EQ(items[0].Layout(w.Ui().GetTextMeasurer()).FontSize(), 30.0f);
}

}  // namespace
