/*
 * Checks how text is measured, broken into lines, placed in a box and found again by position.
 * Apart from the measurer's own test, every case goes through Lay, which builds a TextLayout with
 * the monospace measurer and then rebuilds each line's text from its spans. Fixed character widths
 * let the expected numbers be worked out by hand, without any font.
 */
#include <gtest/gtest.h>

#include "engine/ui/TextLayout.hpp"

using namespace Engine;

namespace {

// Font size 20 with the fixed rule: 10 units a character, lines 24 apart.
struct Laid {
    // Kept beside the layout because a span holds only a run index and a begin/end range into that
    // run's text.
    std::vector<TextRun> runs;
    TextLayout layout;
    std::vector<std::string> lines;  // the text of each line
};

Laid Lay(std::vector<TextRun> runs, glm::vec2 box, TextAlignment alignment = TextAlignment::UpperLeft,
         bool wrap = true) {
    Laid out{std::move(runs), {}, {}};
    TextLayoutSettings s;
    s.box = box;
    s.fontSize = 20.0f;
    s.alignment = alignment;
    s.wordWrap = wrap;
    out.layout.Build(out.runs, s, MonospaceTextMeasurer());
    for (const auto& line : out.layout.Lines()) {
        std::string text;
        // A line's spans sit next to each other in Spans(), and a word split over runs gives
        // several. Blanks dropped at a wrap belong to no span, so they are absent from the joined
        // text.
        for (std::uint32_t i = line.firstSpan; i < line.firstSpan + line.spanCount; ++i) {
            const auto& span = out.layout.Spans()[i];
            text += out.runs[span.run].text.substr(span.begin, span.end - span.begin);
        }
        out.lines.push_back(text);
    }
    return out;
}

Laid Lay(const std::string& text, glm::vec2 box, TextAlignment alignment = TextAlignment::UpperLeft,
         bool wrap = true) {
    return Lay({TextRun{text, std::nullopt, {}}}, box, alignment, wrap);
}

TEST(MonospaceMeasure, CountsCodePointsAndWideCharacters) {
    const MonospaceTextMeasurer m;
    EXPECT_FLOAT_EQ(m.Width("abc", 20.0f, ""), 30.0f);
    EXPECT_FLOAT_EQ(m.Width("\xD0\xB4\xD0\xB0", 20.0f, ""), 20.0f);          // two Cyrillic letters
    EXPECT_FLOAT_EQ(m.Width("\xE6\x97\xA5\xE6\x9C\xAC", 20.0f, ""), 40.0f);  // two CJK ideographs, wide
    EXPECT_FLOAT_EQ(m.Width("\xFF\xC3", 20.0f, ""), 20.0f);                  // broken bytes count one each
    EXPECT_FLOAT_EQ(m.LineHeight(20.0f, ""), 24.0f);
    // The first argument is the character width as a share of the font size: 2 characters * 0.6 *
    // 10 = 12.
    EXPECT_FLOAT_EQ(MonospaceTextMeasurer(0.6f, 1.5f).Width("ab", 10.0f, ""), 12.0f);
}

TEST(TextLayoutLines, WrappingTable) {
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // A width of 100 holds ten characters. "hello world" needs 110 and wraps, while "hello worl"
    // needs exactly 100 and stays whole. A word over the limit starts on its own line before it is
    // cut. A final newline opens an empty last line, yet empty text gives no lines at all.
    const Case cases[] = {
        {"hello world again", 100, true, {"hello", "world", "again"}},  // blanks at wraps are dropped
        {"hello worl", 100, true, {"hello worl"}},                      // exactly fits
        {"abcdefghijkl", 100, true, {"abcdefghij", "kl"}},              // too long a word: broken
        {"ab abcdefghijkl", 100, true, {"ab", "abcdefghij", "kl"}},
        {"a\n  b", 100, true, {"a", "  b"}},  // indent after a hard break stays
        {"a\n\nb\n", 100, true, {"a", "", "b", ""}},
        {"hello world again", 100, false, {"hello world again"}},
        {"hello world", 0, true, {"hello world"}},  // no width: nothing to wrap to
        {"", 100, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lay(c.text, {c.width, 100}, TextAlignment::UpperLeft, c.wrap).lines, c.lines) << c.text;
}

TEST(TextLayoutLines, WordsSpanRunsAndLinesDropTrailingBlanks) {
    // The runs join to "go today  ok". With room for seven characters, "go today" needs 80 and
    // must break before "today", although that word begins inside the first run. Its width is 50
    // because the two blanks after it don't count.
    const Laid l = Lay({TextRun{"go to", std::nullopt, {}}, TextRun{"day  ", glm::vec4(1), "x"},
                        TextRun{"ok", std::nullopt, {}}},
                       {70, 100});
    EXPECT_EQ(l.lines, (std::vector<std::string>{"go", "today", "ok"}));
    ASSERT_EQ(l.layout.Lines().size(), 3u);
    EXPECT_FLOAT_EQ(l.layout.Lines()[1].width, 50.0f);
    // "today" is two spans: "to" of the first run, "day" of the linked one.
    const auto& second = l.layout.Lines()[1];
    ASSERT_EQ(second.spanCount, 2u);
    EXPECT_EQ(l.layout.Spans()[second.firstSpan + 1].run, 1u);
    EXPECT_FLOAT_EQ(l.layout.Spans()[second.firstSpan + 1].x, 20.0f);
}

TEST(TextLayoutLines, AlignmentPlacesLinesInTheBox) {
    struct Case {
        TextAlignment alignment;
        float x, y;  // of the only span
    };
    // y grows upwards and a rect's min is its lower-left corner. A 30 x 24 line in the 100 x 100
    // box leaves 70 across and 76 up, so centring gives 35 and 38.
    const Case cases[] = {
        {TextAlignment::UpperLeft, 0, 76},     {TextAlignment::UpperCenter, 35, 76},
        {TextAlignment::UpperRight, 70, 76},   {TextAlignment::MiddleLeft, 0, 38},
        {TextAlignment::MiddleCenter, 35, 38}, {TextAlignment::LowerRight, 70, 0},
    };
    for (const Case& c : cases) {
        const Laid l = Lay("abc", {100, 100}, c.alignment);
        ASSERT_EQ(l.layout.Spans().size(), 1u);
        const UiRect r = l.layout.SpanRect(l.layout.Spans()[0]);
        EXPECT_FLOAT_EQ(r.min.x, c.x) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(r.min.y, c.y) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(r.size.x, 30.0f);
        EXPECT_FLOAT_EQ(r.size.y, 24.0f);
    }
    // Two lines centred vertically overflow evenly.
    const Laid two = Lay("ab\ncd", {100, 20}, TextAlignment::MiddleLeft);
    EXPECT_FLOAT_EQ(two.layout.Bounds().min.y, -14.0f);
    EXPECT_FLOAT_EQ(two.layout.Bounds().Max().y, 34.0f);
}

TEST(TextLayoutLines, SpanAtFindsTheCharacterRowAndColumn) {
    const Laid l = Lay({TextRun{"ab ", std::nullopt, {}}, TextRun{"cd", std::nullopt, "L"}}, {100, 100});
    // The only line covers y 76 to 100 and x 0 to 50. x = 35 falls on "c", the first character of
    // the second run, which starts at 30.
    const TextLayout::Span* hit = l.layout.SpanAt({35, 90});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->run, 1u);
    EXPECT_EQ(l.layout.SpanAt({55, 90}), nullptr);  // past the end of the line
    EXPECT_EQ(l.layout.SpanAt({5, 70}), nullptr);   // below it
}

}  // namespace
