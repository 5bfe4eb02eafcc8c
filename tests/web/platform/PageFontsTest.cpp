/*
 * Checks how a colon-separated list of font paths is sorted into a body chain, one display face
 * and a list of heavy faces, with the list's order kept inside each group.
 */
#include <gtest/gtest.h>

#include "backends/web/PageFonts.hpp"

using Backends::PageFonts;

namespace {

// A path goes to the display face when its file name holds the cherry bomb name, in either
// spelling and as .ttf or .otf; "b-display.ttf" stays in the body. Empty pieces between colons are
// skipped, and without a match the display stays empty.
TEST(PageFonts, TheHeadingFaceIsTakenOutOfTheBodyChain) {
    struct Case {
        const char* list;
        std::vector<std::string> body;
        std::string display;
    };
    const Case cases[] = {
        {"/fonts/DejaVuSans.ttf:/fonts/CherryBomb.ttf", {"/fonts/DejaVuSans.ttf"}, "/fonts/CherryBomb.ttf"},
        {"/fonts/CherryBomb-Regular.ttf:/fonts/DejaVuSans.ttf:/fonts/cjk.ttf",
         {"/fonts/DejaVuSans.ttf", "/fonts/cjk.ttf"},
         "/fonts/CherryBomb-Regular.ttf"},
        {"/fonts/a.ttf:/fonts/cherry_bomb.otf:/fonts/b-display.ttf",
         {"/fonts/a.ttf", "/fonts/b-display.ttf"},
         "/fonts/cherry_bomb.otf"},
        {"/fonts/DejaVuSans.ttf", {"/fonts/DejaVuSans.ttf"}, ""},
        {"::/fonts/DejaVuSans.ttf::", {"/fonts/DejaVuSans.ttf"}, ""},
        {"", {}, ""},
        {"/display/DejaVuSans.ttf", {"/display/DejaVuSans.ttf"}, ""},  // only the file's own name counts
    };
    for (const Case& c : cases) {
        const PageFonts fonts = PageFonts::FromList(c.list);
        EXPECT_EQ(fonts.body, c.body) << c.list;
        EXPECT_EQ(fonts.display, c.display) << c.list;
    }
}

// Both "-Black" and "_Black" names leave the body chain, so the five paths split into two body,
// one display and two heavy.
TEST(PageFonts, BlackWeightsAreTheHeadingsHeavyFacesInTheirOrder) {
    const PageFonts fonts = PageFonts::FromList(
        "/fonts/DejaVuSans.ttf:/fonts/CherryBomb-Regular.otf:/fonts/NotoSans-Black.ttf:/fonts/cjk.ttf:"
        "/fonts/NotoSansCJK_Black.otf");
    EXPECT_EQ(fonts.body, (std::vector<std::string>{"/fonts/DejaVuSans.ttf", "/fonts/cjk.ttf"}));
    EXPECT_EQ(fonts.display, "/fonts/CherryBomb-Regular.otf");
    EXPECT_EQ(fonts.heavy, (std::vector<std::string>{"/fonts/NotoSans-Black.ttf", "/fonts/NotoSansCJK_Black.otf"}));
}

}  // namespace
