#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/desktop/FontSet.hpp"
#include "engine/ui/TextLayout.hpp"

using Backends::FontSet;
using Backends::FontTextMeasurer;

namespace {

struct DefaultFonts : ::testing::Test {
    std::shared_ptr<FontSet> fonts;
    void SetUp() override {
        std::string error;
        fonts = FontSet::Open(FontSet::DefaultPaths(), error);
        ASSERT_TRUE(fonts) << error;
    }
};

// The texts of the game come in English, Russian, Chinese, Japanese, German and Portuguese (and the
// consent text in Korean): every one of their characters must have a glyph.
TEST_F(DefaultFonts, EveryScriptOfTheGameHasGlyphs) {
    const char* samples[] = {"Shave the hairs",  "Побрить волосы",     "剃掉毛发",
                             "毛をそるカミソリ", "Haare rasieren ß ü", "Raspar os pêlos ã ç",
                             "개인정보 처리방침"};
    for (const char* text : samples) {
        const std::string_view s(text);
        for (std::size_t i = 0; i < s.size();) {
            char32_t cp;
            i += Engine::Utf8Next(s, i, cp);
            EXPECT_TRUE(fonts->HasGlyph(cp)) << text << ": U+" << std::hex << static_cast<unsigned>(cp);
        }
    }
    // Latin comes from the first font; CJK from a fallback.
    EXPECT_EQ(fonts->FontFor(U'A'), 0);
    EXPECT_GT(fonts->FontFor(U'\u4E2D'), 0);
}

TEST_F(DefaultFonts, WidthsAddUpAndScaleWithTheSize) {
    const FontTextMeasurer measure(fonts);
    const float hello = measure.Width("Hello", 10.0f, ""), world = measure.Width(" world", 10.0f, "");
    EXPECT_GT(hello, 10.0f);
    EXPECT_FLOAT_EQ(measure.Width("Hello world", 10.0f, ""), hello + world);
    EXPECT_FLOAT_EQ(measure.Width("Hello", 30.0f, ""), 3.0f * hello);
    // Proportional: an i is narrower than an M; a CJK character is about one em wide.
    EXPECT_LT(measure.Width("i", 10.0f, ""), measure.Width("M", 10.0f, ""));
    EXPECT_NEAR(measure.Width("中", 10.0f, ""), 10.0f, 1.5f);
    EXPECT_FLOAT_EQ(measure.LineHeight(20.0f, ""), 2.0f * measure.LineHeight(10.0f, ""));
    EXPECT_GT(fonts->Ascent(), 0.0f);
    EXPECT_LT(fonts->Descent(), 0.0f);
}

TEST(FontSet, NoUsableFontNamesEveryPathTried) {
    std::string error;
    EXPECT_EQ(FontSet::Open({"/nowhere/a.ttf", "/nowhere/b.ttf"}, error), nullptr);
    EXPECT_NE(error.find("/nowhere/a.ttf, /nowhere/b.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("--fonts"), std::string::npos) << error;
}

TEST(FontSet, MissingFontsInTheChainAreSkipped) {
    std::vector<std::string> paths{"/nowhere/a.ttf"};
    const auto defaults = FontSet::DefaultPaths();
    paths.insert(paths.end(), defaults.begin(), defaults.end());
    std::string error;
    const auto fonts = FontSet::Open(paths, error);
    ASSERT_TRUE(fonts) << error;
    EXPECT_EQ(fonts->PathOf(0), defaults.front());
}

TEST(FontSet, PathListsSplitOnColons) {
    EXPECT_EQ(FontSet::SplitPaths("a.ttf:/b/c.ttf::d.otf:"),
              (std::vector<std::string>{"a.ttf", "/b/c.ttf", "d.otf"}));
    EXPECT_TRUE(FontSet::SplitPaths("").empty());
}

}  // namespace
