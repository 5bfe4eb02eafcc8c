/*
 * Checks how rich text is split into runs, each a piece of text with an optional colour and a link
 * identifier that may be empty. The tables go through ParseRichText, RunsToPlainText and
 * ParseHexColor directly, with no runtime or canvas. The thread through them is that a tag is
 * removed when it is understood, and otherwise stays in the text exactly as written.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/TextRun.hpp"

using namespace Engine;

namespace {

const glm::vec4 kLink{0.0f, 0x99 / 255.0f, 1.0f, 1.0f};
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kGreen{0, 1, 0, 1};

TextRun Plain(std::string text) {
    // No colour is different from white: such a run takes the colour of its label, so the tests
    // compare whether a colour is present at all.
    return {std::move(text), std::nullopt, {}};
}
// An empty link means that the run is not part of one.
TextRun Colored(std::string text, glm::vec4 c, std::string link = {}) {
    return {std::move(text), c, std::move(link)};
}
TextRun Linked(std::string text, std::string link) {
    return {std::move(text), std::nullopt, std::move(link)};
}

std::vector<TextRun> Parse(std::string_view text) {
    std::vector<TextRun> runs;
    ParseRichText(text, runs);
    return runs;
}

// Colours and links nest separately: a run carries the innermost open one of each, and a closing
// tag brings back the one outside it. A closing tag with nothing open is plain text, as in
// "</color>x</link>".
TEST(RichTextParsing, MarkupTable) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Three digits are doubled, so #f00 is #ff0000, and a fourth pair is the alpha: 80 in hex is
    // 128, giving 128 / 255.
    const Case cases[] = {
        {"", {}},
        {"plain words", {Plain("plain words")}},
        {"a<#0099ff>b</color>c", {Plain("a"), Colored("b", kLink), Plain("c")}},
        {"<#f00>x</color>", {Colored("x", kRed)}},
        {"<color=#00FF0080>x</color>", {Colored("x", {0, 1, 0, 128 / 255.0f})}},
        {"<color=\"red\">x", {Colored("x", kRed)}},  // left open: to the end
        {"<COLOR=#F00>x</Color>y", {Colored("x", kRed), Plain("y")}},
        // Nested colours restore the outer one; equal neighbours merge into one run.
        {"<#f00>r<#0f0>g</color>r</color>n",
         {Colored("r", kRed), Colored("g", kGreen), Colored("r", kRed), Plain("n")}},
        {"<#f00>a<#f00>b</color>c</color>", {Colored("abc", kRed)}},
        // The gate's link, in both orders of the parts.
        {"Read it <link=https://example.com/p?a=1&b=2><#0099ff>here</color></link>",
         {Plain("Read it "), Colored("here", kLink, "https://example.com/p?a=1&b=2")}},
        {"<link=u><#0099ff>P</color></link> T", {Colored("P", kLink, "u"), Plain(" T")}},
        {"<link=\"id 1\">a<#f00>b</color></link>c",
         {Linked("a", "id 1"), Colored("b", kRed, "id 1"), Plain("c")}},
        // A quoted identifier keeps its '>' and blanks; an unclosed quote ends the tag at the first '>'.
        {"T <link=\"https://x.org/a>b c\"><#0099ff>P</color></link>",
         {Plain("T "), Colored("P", kLink, "https://x.org/a>b c")}},
        {"<link='a>b'>x</link>", {Linked("x", "a>b")}},
        {"<link=\"a>b</link>", {Linked("b", "\"a")}},
        {"<link=outer>a<link=inner>b</link>c</link>",
         {Linked("a", "outer"), Linked("b", "inner"), Linked("c", "outer")}},
        // Entities are shown as written.
        {"Tom &amp; Jerry &lt;3 &#169;", {Plain("Tom &amp; Jerry &lt;3 &#169;")}},
        {"<#f00>&gt;</color>", {Colored("&gt;", kRed)}},
        // Anything that is not understood markup stays text.
        {"<#12>x", {Plain("<#12>x")}},
        {"<#ggg>x", {Plain("<#ggg>x")}},
        {"<color=#zzz>x</color>", {Plain("<color=#zzz>x</color>")}},
        {"<color=mauve>x", {Plain("<color=mauve>x")}},
        {"</color>x</link>", {Plain("</color>x</link>")}},
        {"<link=>x</link>", {Plain("<link=>x</link>")}},
        {"<b>bold</b>", {Plain("<b>bold</b>")}},
        {"x<#fff", {Plain("x<#fff")}},
        {"1 < 2 <#f00>w", {Plain("1 < 2 "), Colored("w", kRed)}},
        {"a <#f00 b>c", {Plain("a <#f00 b>c")}},
        {"<>", {Plain("<>")}},
    };
    for (const Case& c : cases) {
        const auto runs = Parse(c.text);
        // Asserted rather than expected, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text << " run " << i;
            EXPECT_EQ(runs[i].link, c.runs[i].link) << c.text << " run " << i;
            // Has to stop the test on a mismatch, since both colours are dereferenced next.
            ASSERT_EQ(runs[i].color.has_value(), c.runs[i].color.has_value()) << c.text << " run " << i;
            if (runs[i].color) {
                // Each channel is a byte divided by 255, so it is compared with a small tolerance.
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR((*runs[i].color)[k], (*c.runs[i].color)[k], 1e-6f) << c.text << " run " << i;
            }
        }
    }
}

TEST(RichTextParsing, PlainTextDropsOnlyTheMarkup) {
    // The link and colour tags go, while the entity and the <b>, which the parser does not know,
    // remain as text.
    EXPECT_EQ(RunsToPlainText(Parse("T <link=u><#0099ff>P &amp; Q</color></link> <b>")), "T P &amp; Q <b>");
}

TEST(RichTextParsing, HexColourForms) {
    glm::vec4 c;
    // Four digits are red, green, blue and alpha, each doubled: the last 4 becomes 0x44.
    ASSERT_TRUE(ParseHexColor("#1234", c));
    EXPECT_NEAR(c.a, 0x44 / 255.0f, 1e-6f);
    // Upper and lower case may be mixed within one colour.
    ASSERT_TRUE(ParseHexColor("#0099FFcc", c));
    EXPECT_NEAR(c.g, 0x99 / 255.0f, 1e-6f);
    EXPECT_NEAR(c.a, 0xcc / 255.0f, 1e-6f);
    // Refused are an empty text, a bare or absent '#', a digit outside 0 to f, and lengths other
    // than 3, 4, 6 or 8 digits.
    for (const char* bad : {"", "#", "0099ff", "#12345", "#0099fg", "#0099ff0"})
        EXPECT_FALSE(ParseHexColor(bad, c)) << bad;
}

}  // namespace
