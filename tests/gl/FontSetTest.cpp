#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "backends/gl/FontSet.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/TextLayout.hpp"

using Backends::FontSet;
using Backends::FontTextMeasurer;
namespace fs = std::filesystem;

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

// Every character of every text the game ships, in every language, read from the fonts' own
// character maps.
TEST_F(DefaultFonts, EveryCharacterOfTheShippedTextsHasAGlyph) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((std::string(TRIMLINE_DATA_DIR) + "/Localization.xml").c_str()));
    std::size_t characters = 0;
    for (const pugi::xml_node& entry : document.document_element().children()) {
        if (entry.type() != pugi::node_element)
            continue;
        for (const pugi::xml_attribute& text : entry.attributes()) {
            const std::string_view s(text.value());
            for (std::size_t i = 0; i < s.size();) {
                char32_t cp;
                i += Engine::Utf8Next(s, i, cp);
                ++characters;
                if (cp != '\n') {
                    EXPECT_TRUE(fonts->HasGlyph(cp)) << entry.name() << " " << text.name() << ": U+"
                                                     << std::hex << static_cast<unsigned>(cp);
                }
            }
        }
    }
    EXPECT_GT(characters, 500u);
}

// A character falls to the next font that has it; one that no font has is drawn as the first font's
// box and said once, with its code.
TEST_F(DefaultFonts, ACharacterNoFontHasIsLoggedOnceWithItsCode) {
    Engine::LogCapture log;
    const char32_t none = U'\U0010FFFD';  // private use: in no font of the chain
    EXPECT_FALSE(fonts->HasGlyph(none));
    EXPECT_EQ(fonts->FontFor(none), 0);
    EXPECT_EQ(fonts->FontFor(none), 0);
    fonts->TextWidth("a\xF4\x8F\xBF\xBD b \xF4\x8F\xBF\xBD");
    std::size_t lines = 0;
    for (const auto& e : log.Entries())
        if (e.message.find("FONT: ") == 0) {
            ++lines;
            EXPECT_NE(e.message.find("U+10FFFD"), std::string::npos) << e.message;
            EXPECT_EQ(e.level, Engine::LogLevel::Warning);
        }
    EXPECT_EQ(lines, 1u);
    // Characters that the fonts have are never reported.
    fonts->TextWidth("Привет 中文 カナ");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    EXPECT_EQ(fonts->FontFor(U'\u0416'), 0);  // Cyrillic: DejaVu Sans
    EXPECT_GT(fonts->FontFor(U'\u30AB'), 0);  // katakana: the next font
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

// Headings take the display face where it has the character and the body chain where it has not, so
// a heading in any of the game's languages reads, and a body label is never drawn in the display face.
TEST_F(DefaultFonts, HeadingsUseTheDisplayFaceAndFallBackPerCharacter) {
    ASSERT_TRUE(fonts->OpenDisplayFace(FontSet::DefaultDisplayPath())) << "install fonts-cherrybomb";
    const int display = fonts->Count() - 1;
    struct Case {
        char32_t character;
        bool fromDisplay;
    };
    for (const Case c : {Case{U'A', true}, Case{U'7', true}, Case{U'!', true}, Case{U'\u30A2', true},
                         Case{U'\u0416', false}, Case{U'\u4E2D', false}, Case{U'\uD55C', false}}) {
        const int font = fonts->FontFor(c.character, FontSet::kDisplayFamily);
        EXPECT_EQ(font == display, c.fromDisplay) << std::hex << static_cast<unsigned>(c.character);
        EXPECT_NE(fonts->FontFor(c.character, ""), display) << std::hex << static_cast<unsigned>(c.character);
        EXPECT_NE(fonts->FontFor(c.character), display);
    }
    // Layout measures a heading with the face it is drawn with.
    const FontTextMeasurer measure(fonts);
    EXPECT_NE(measure.Width("LEVEL COMPLETE!", 100.0f, FontSet::kDisplayFamily),
              measure.Width("LEVEL COMPLETE!", 100.0f, ""));
    EXPECT_FLOAT_EQ(measure.Width("Жж", 100.0f, FontSet::kDisplayFamily), measure.Width("Жж", 100.0f, ""));
}

// A heading is drawn in one face from its first character to its last: the display face when it has
// all of them, else the first heavy face that has all of them, so "ПОБЕДА!" is not Noto with a Cherry
// Bomb "!" and kana and kanji of one Japanese heading keep one weight.
TEST_F(DefaultFonts, AHeadingIsDrawnInOneFaceThatCoversItWhole) {
    ASSERT_TRUE(fonts->OpenDisplayFace(FontSet::DefaultDisplayPath())) << "install fonts-cherrybomb";
    const int display = fonts->Count() - 1;
    fonts->AddHeavyFaces(FontSet::DefaultHeavyPaths());
    const int latinHeavy = display + 1, cjkHeavy = display + 2;
    struct Case {
        const char* label;
        int face;  // -1: the display family itself
    };
    const Case cases[] = {
        {"LEVEL COMPLETE!", -1},
        {"レベル クリア!", -1},           // kana only: Cherry Bomb has them
        {"ПОБЕДА!", latinHeavy},          // Cyrillic and the display face's "!"
        {"¡NIVEL COMPLETADO!", -1},
        {"レベル完了!", cjkHeavy},        // kana and kanji
        {"关卡完成！", cjkHeavy},
        {"УРОВЕНЬ 12", latinHeavy},
    };
    const FontTextMeasurer measure(fonts);
    for (const Case& c : cases) {
        const std::string family = measure.Face(c.label, FontSet::kDisplayFamily);
        const int want = c.face < 0 ? display : c.face;
        if (c.face >= 0)
            EXPECT_EQ(family, FontSet::FaceFamily(c.face)) << c.label;
        else
            EXPECT_EQ(family, FontSet::kDisplayFamily) << c.label;
        const std::string_view text = c.label;
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp;
            i += Engine::Utf8Next(text, i, cp);
            if (cp != U' ') {
                EXPECT_EQ(fonts->FontFor(cp, family), want)
                    << c.label << " U+" << std::hex << static_cast<unsigned>(cp);
            }
        }
        // The layout measures with the face it draws with.
        EXPECT_FLOAT_EQ(measure.Width(c.label, 50.0f, family), fonts->TextWidth(c.label, family) * 50.0f);
    }
    // Body text keeps its family whatever it holds.
    EXPECT_EQ(measure.Face("ПОБЕДА!", ""), "");
}

TEST(FontSet, AHeadingNoHeavyFaceCoversStaysPerCharacter) {
    std::string error;
    auto fonts = FontSet::Open(FontSet::DefaultPaths(), error);
    ASSERT_TRUE(fonts) << error;
    ASSERT_TRUE(fonts->OpenDisplayFace(FontSet::DefaultDisplayPath())) << "install fonts-cherrybomb";
    fonts->AddHeavyFaces({"/nonexistent/Heavy-Black.ttf"});
    EXPECT_EQ(fonts->HeadingFamily("ПОБЕДА!", FontSet::kDisplayFamily), FontSet::kDisplayFamily);
    EXPECT_EQ(FontSet::PinnedFace("@face:x"), -1);
    EXPECT_EQ(FontSet::PinnedFace(FontSet::FaceFamily(3)), 3);
}

TEST(FontSet, AMissingDisplayFaceLeavesHeadingsAsBodyText) {
    std::string error;
    auto fonts = FontSet::Open(FontSet::DefaultPaths(), error);
    ASSERT_TRUE(fonts) << error;
    Engine::LogCapture log;
    EXPECT_FALSE(fonts->OpenDisplayFace("/nonexistent/Heading.otf"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "/nonexistent/Heading.otf"));
    EXPECT_EQ(fonts->FontFor(U'A', FontSet::kDisplayFamily), fonts->FontFor(U'A'));
}

TEST(FontSet, NoUsableFontNamesEveryPathTried) {
    std::string error;
    EXPECT_EQ(FontSet::Open({"/nowhere/a.ttf", "/nowhere/b.ttf"}, error), nullptr);
    EXPECT_NE(error.find("/nowhere/a.ttf, /nowhere/b.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("--fonts"), std::string::npos) << error;
}

// A font file cut short, or one that is no font, is refused with the reason before anything reads
// past its end, and the chain goes on to the next font.
TEST(FontSet, ACutShortOrFalseFontIsRefusedWithTheReason) {
    const fs::path folder = fs::temp_directory_path() / ("trimline-fonts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string dejavu = FontSet::DefaultPaths().front();
    std::string whole;
    {
        std::ifstream in(dejavu, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 100000u);
    struct Case {
        const char* name;
        std::string contents;
        const char* reason;
    };
    const Case cases[] = {
        {"cut.ttf", whole.substr(0, whole.size() / 2), "cut short"},
        {"directory.ttf", whole.substr(0, 40), "cut short"},
        {"text.ttf", "these are not the glyphs you are looking for", "not a TrueType or OpenType font"},
        {"tiny.ttf", "ttcf", "not a TrueType or OpenType font"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        std::ofstream(path, std::ios::binary) << c.contents;
        Engine::LogCapture log;
        std::string error;
        EXPECT_EQ(FontSet::Open({path}, error), nullptr) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, c.reason)) << c.name;
        const auto fonts = FontSet::Open({path, dejavu}, error);
        ASSERT_TRUE(fonts) << error;
        EXPECT_EQ(fonts->PathOf(0), dejavu);
    }
    fs::remove_all(folder);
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

// English text never opens the fallback fonts; the first character missing from the first font opens
// the chain up to the font that has it, passing over a font that cannot be read (said once, then).
TEST(FontSet, FallbackFontsOpenWhenACharacterNeedsThem) {
    const auto defaults = FontSet::DefaultPaths();
    std::vector<std::string> paths{defaults.front(), "/nowhere/b.ttf"};
    paths.insert(paths.end(), defaults.begin() + 1, defaults.end());
    Engine::LogCapture log;
    std::string error;
    const auto fonts = FontSet::Open(paths, error);
    ASSERT_TRUE(fonts) << error;
    const auto notUsed = [&] {
        std::size_t lines = 0;
        for (const auto& e : log.Entries())
            lines += e.message.find("/nowhere/b.ttf not used") != std::string::npos ? 1 : 0;
        return lines;
    };
    EXPECT_TRUE(fonts->IsOpen(0));
    fonts->TextWidth("Shave the hairs, Haare rasieren \xC3\x9F");
    EXPECT_EQ(fonts->FontFor(U'A'), 0);
    for (int i = 1; i < fonts->Count(); ++i)
        EXPECT_FALSE(fonts->IsOpen(i)) << fonts->PathOf(i);
    EXPECT_EQ(notUsed(), 0u);

    const int cjk = fonts->FontFor(U'\u4E2D');
    EXPECT_GT(cjk, 1);
    EXPECT_TRUE(fonts->IsOpen(cjk));
    EXPECT_FALSE(fonts->IsOpen(1));
    EXPECT_GT(fonts->Advance(U'\u4E2D'), 0.5f);
    EXPECT_EQ(fonts->FontFor(U'\u30AB'), cjk);
    EXPECT_EQ(notUsed(), 1u);
}

TEST(FontSet, PathListsSplitOnColons) {
    EXPECT_EQ(FontSet::SplitPaths("a.ttf:/b/c.ttf::d.otf:"),
              (std::vector<std::string>{"a.ttf", "/b/c.ttf", "d.otf"}));
    EXPECT_TRUE(FontSet::SplitPaths("").empty());
}

}  // namespace
