/*
 * Checks the UI style from its JSON text to what reaches the draw list: parsing and its error
 * messages, the choice of a look by picture name, icons, button faces and the landscape placement.
 * Most faults make Parse refuse the whole file, and Load then falls back to the default style, but
 * a fault in an icon costs only that icon. Some tests read the shipped style file, so an edit to
 * that data can fail them without a code change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"
#include "engine/ui/LandscapeLayout.hpp"
#include "engine/ui/UiStyle.hpp"

namespace fs = std::filesystem;
using Engine::ButtonState;
using Engine::UiStyle;

namespace {

// Each fault in a style file is refused with the file's name, the field at fault and what it wanted.
TEST(UiStyleFile, FaultsNameTheFileTheFieldAndWhatWasExpected) {
    struct Case {
        // The JSON to parse, then the path of the field at fault, then a piece of the explanation.
        // Paths count array items from 0, so a fault in the second look is "looks[1]".
        const char* text;
        const char* field;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"looks": [{"match": ""}, {"match": "coin", "shape": "Star"}]})", "looks[1].shape",
         "Square, Rounded"},
        {R"({"looks": [{"shape": "Rounded"}]})", "looks[0].match", "picture's name contains"},
        {R"({"looks": [{"match": "panel", "cornerRadius": -3}]})", "looks[0].cornerRadius", "from 0 to"},
        {R"({"looks": [{"match": "panel", "shadow": 1}]})", "looks[0].shadow", "true or false"},
        {R"({"looks": [{"match": "panel", "outlineColour": [1, 1, 1]}]})", "looks[0].outlineColour",
         "unknown field"},
        {R"({"palette": {"ink": [0, 0, 2]}})", "palette.ink[2]", "from 0 to 1"},
        {R"({"shadow": {"color": "smoke"}})", "shadow.color", "no palette colour is named \"smoke\""},
        {R"({"shadow": {"offset": [0]}})", "shadow.offset", "[x, y]"},
        {R"({"button": {"lipShade": 1.5}})", "button.lipShade", "from 0 to 1"},
        {R"({"buttons": {}})", "buttons", "unknown field"},
        {R"([1, 2])", "the whole file", "expected an object"},
        {R"({"looks": [)", "", "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(UiStyle::Parse(c.text, "config/UiStyle.json", error)) << c.text;
        // rfind with position 0 matches only at the very start, so the message must open with the
        // file name.
        EXPECT_EQ(error.rfind("config/UiStyle.json: ", 0), 0u) << error;
        // A field path must be followed by a colon. The JSON that can't be parsed has no field to
        // name, so its search text is empty and only the other two checks count.
        EXPECT_NE(error.find(std::string(c.field) + (*c.field ? ": " : "")), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(UiStyleFile, PaletteNamesColoursAndTheFirstMatchingLookWins) {
    std::string error;
    const auto style = UiStyle::Parse(R"({
        "palette": {"gold": [1, 0.8, 0.2]},
        "looks": [{"match": "coin", "shape": "Coin"},
                  {"match": "button", "cornerRadius": 30, "shadow": true, "outline": 2, "outlineColor": "gold"},
                  {"match": "", "shape": "Rounded", "cornerRadius": 12}]})",
                                      "style.json", error);
    ASSERT_TRUE(style) << error;
    // The name contains both "coin" and "button". The coin look is listed first and wins, so the
    // order of looks in the file matters.
    EXPECT_EQ(style->LookOf("ui/coin_button").shape, UiStyle::Shape::Coin);
    const UiStyle::Look& button = style->LookOf("ui/button_miss");
    EXPECT_TRUE(button.shadow);
    EXPECT_EQ(button.cornerRadius, 30.0f);
    // The palette gives gold three numbers, and alpha is filled in as 1.
    EXPECT_EQ(button.outlineColor, glm::vec4(1.0f, 0.8f, 0.2f, 1.0f));
    // Contains neither "coin" nor "button", so it falls through to the last look.
    EXPECT_EQ(style->LookOf("ui/panel").cornerRadius, 12.0f);
    // A plain rectangle (no picture) stays square whatever the looks say.
    EXPECT_EQ(style->LookOf("").shape, UiStyle::Shape::Square);
}

// The shipped file reads, and gives what the windows rely on: square backgrounds, drawn coins,
// round dots and buttons that stand out of the screen.
TEST(UiStyleFile, TheShippedStyleReadsAndDressesTheWindowsPictures) {
    const Engine::Resources data{fs::path(TRIMLINE_DATA_DIR)};
    // The extension is passed separately from the path in kFile.
    const auto text = data.LoadText(UiStyle::kFile, ".json");
    ASSERT_TRUE(text);
    std::string error;
    const auto style = UiStyle::Parse(*text, "UiStyle.json", error);
    ASSERT_TRUE(style) << error;
    struct Case {
        const char* picture;
        UiStyle::Shape shape;
        bool shadow;
    };
    // One picture for each kind of look the windows use. A new or reordered entry in the file that
    // catches one of these names first would show up here.
    for (const Case& c :
         {Case{"ui/victory_background", UiStyle::Shape::Square, false},
          Case{"ui/coin", UiStyle::Shape::Coin, false}, Case{"ui/picker_dot", UiStyle::Shape::Ellipse, false},
          Case{"ui/button_miss", UiStyle::Shape::Rounded, true},
          Case{"ui/hint_panel", UiStyle::Shape::Rounded, true}}) {
        EXPECT_EQ(style->LookOf(c.picture).shape, c.shape) << c.picture;
        EXPECT_EQ(style->LookOf(c.picture).shadow, c.shadow) << c.picture;
    }
}

TEST(UiStyleFile, ABadOrMissingFileGivesTheDefaultLookAndABadOneSaysWhy) {
    // The process id keeps test runs going on at the same time out of each other's folder. The
    // checks below are EXPECTs, so a failed one still reaches remove_all at the end.
    const fs::path folder = fs::temp_directory_path() / ("trimline-uistyle-" + std::to_string(::getpid()));
    fs::create_directories(folder / "config");
    const Engine::Resources data{folder};
    {
        // A missing file is a normal case: the defaults apply and no error is logged. The capture
        // has its own scope, so the second block counts only its own messages.
        Engine::LogCapture log;
        EXPECT_EQ(UiStyle::Load(data).LookOf("ui/coin").shape, UiStyle::Shape::Coin);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it. The same Resources object is used again and must pick up the new file.
    std::ofstream(folder / "config" / "UiStyle.json") << R"({"looks": [{"match": "", "shape": "Hexagon"}]})";
    {
        Engine::LogCapture log;
        const UiStyle style = UiStyle::Load(data);
        // The file's only look is the faulty one, so the coin shape can come only from the default
        // style.
        EXPECT_EQ(style.LookOf("ui/coin").shape, UiStyle::Shape::Coin);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "UI: config/UiStyle.json: looks[0].shape"));
    }
    fs::remove_all(folder);
}

// A fault in one icon leaves out that icon alone, logged with the file and the field; a look naming
// an icon there is not draws its picture without one. The rest of the style stands.
TEST(UiStyleIcons, ABadIconIsLeftOutWithItsFieldNamedAndTheRestStands) {
    struct Case {
        const char* part;
        const char* field;
    };
    // Each part goes second in the icon "bad", hence index 1 in the paths. An arc without a stroke
    // is reported under the field it lacks, and a polygon of two points is too short. Two shapes
    // in one part are blamed on the part itself, as neither field alone is wrong.
    const Case cases[] = {
        {R"({"circle": [0, 0]})", "icons.bad[1].circle"},
        {R"({"arc": [0, 0, 0.5, 0, 90]})", "icons.bad[1].stroke"},
        {R"({"rect": [0.5, 0, 0.2, 1]})", "icons.bad[1].rect"},
        {R"({"polygon": [0, 0, 1, 1]})", "icons.bad[1].polygon"},
        {R"({"line": [0, 0, 1, 1], "stroke": 3})", "icons.bad[1].stroke"},
        {R"({"circle": [0, 0, 1], "radius": 0.2})", "icons.bad[1].radius"},
        {R"({"circle": [0, 0, 1], "cut": "yes"})", "icons.bad[1].cut"},
        {R"({"star": [0, 0, 1]})", "icons.bad[1].star"},
        {R"({"circle": [0, 0, 1], "rect": [0, 0, 1, 1]})", "icons.bad[1]"},
    };
    for (const Case& c : cases) {
        // "good" and the first part of "bad" are valid, so one wrong part must drop its whole icon
        // but nothing else.
        const std::string text = std::string(R"({"icons": {"good": [{"circle": [0, 0, 0.5]}], "bad": [)") +
                                 R"({"circle": [0, 0, 0.5]}, )" + c.part + R"(]},
            "looks": [{"match": "good_button", "icon": "good"}, {"match": "bad_button", "icon": "bad"},
                      {"match": "", "shape": "Ellipse"}]})";
        Engine::LogCapture log;
        std::string error;
        const auto style = UiStyle::Parse(text, "config/UiStyle.json", error);
        // Unlike the faults in the first test, this one still yields a style, and the problem is
        // reported through the log.
        ASSERT_TRUE(style) << c.part << ": " << error;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, std::string("UI: config/UiStyle.json: ") + c.field))
            << c.part;
        // Dropping the icon leaves the second look pointing at nothing, so a single fault logs two
        // errors: one for the part and one for the look that used it.
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "looks[1].icon")) << c.part;
        EXPECT_FALSE(style->icons.contains("bad")) << c.part;
        EXPECT_EQ(style->LookOf("ui/bad_button").icon, "") << c.part;
        EXPECT_EQ(style->LookOf("ui/good_button").icon, "good") << c.part;
        EXPECT_EQ(style->LookOf("ui/other").shape, UiStyle::Shape::Ellipse) << c.part;
    }
}

// The shipped style gives the start window's shop and no-ads buttons, the play screen's restart button,
// the shop's advert button and the advert layer's buttons their icons, and every icon it has reads.
TEST(UiStyleIcons, TheShippedButtonsHaveTheirIcons) {
    const Engine::Resources data{fs::path(TRIMLINE_DATA_DIR)};
    const auto text = data.LoadText(UiStyle::kFile, ".json");
    ASSERT_TRUE(text);
    // Must be in place before Parse. A bad icon doesn't make parsing fail, so only a log free of
    // errors shows that all icons were read.
    Engine::LogCapture log;
    std::string error;
    const auto style = UiStyle::Parse(*text, "UiStyle.json", error);
    ASSERT_TRUE(style) << error;
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    for (const char* picture : {"ui/shop_button", "ui/noads_button", "ui/restart_button", "ui/ad_button",
                                "ui/ad_close_button", "ui/ad_panel"})
        EXPECT_TRUE(style->icons.contains(style->LookOf(picture).icon)) << picture;
    EXPECT_EQ(style->LookOf("ui/button_retry").icon, "") << "the defeat window's TRY AGAIN has text only";
}

// A button reads at a glance: at rest it stands on a darker lip, held down it sinks onto it, locked it
// is grey and faded, never the look of one that can be pressed.
TEST(UiStyleButtons, EachStateLooksDifferentFromTheOthers) {
    // Uses the built-in style, so the shipped file has no influence on these values.
    const UiStyle style = UiStyle::Default();
    const glm::vec4 green{0.2f, 0.75f, 0.35f, 1.0f};
    const UiStyle::ButtonFace normal = style.FaceFor(ButtonState::Normal, green);
    const UiStyle::ButtonFace pressed = style.FaceFor(ButtonState::Pressed, green);
    const UiStyle::ButtonFace locked = style.FaceFor(ButtonState::Disabled, green);
    const UiStyle::ButtonFace plain = style.FaceFor(ButtonState::None, green);

    EXPECT_EQ(normal.color, green);
    EXPECT_GT(normal.lip, 0.0f);
    // The length of the RGB vector serves as a simple measure of brightness.
    EXPECT_LT(glm::length(glm::vec3(normal.lipColor)), glm::length(glm::vec3(green)));

    EXPECT_EQ(pressed.lip, 0.0f);
    // The face moves by exactly the height of the lip it had at rest, so it lands where the lip
    // was.
    EXPECT_EQ(pressed.offset, normal.lip);
    // The button's own pressed tint darkens it; the style may darken it further.
    EXPECT_LE(glm::length(glm::vec3(pressed.color)), glm::length(glm::vec3(green)));

    EXPECT_EQ(locked.lip, 0.0f);
    EXPECT_LT(locked.color.a, green.a);
    // Grey means the three channels lie close together. The green passed in spreads from 0.2 to
    // 0.75, a gap of 0.55, and the locked face must bring that below 0.1.
    const glm::vec3 c = glm::vec3(locked.color);
    EXPECT_LT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 0.1f)
        << "a locked button keeps its colour";

    // None is for graphics that belong to no button, and their colour passes through unchanged.
    EXPECT_EQ(plain.color, green);
    EXPECT_EQ(plain.lip, 0.0f);
    EXPECT_EQ(plain.offset, 0.0f);
}

// The draw list tells the backend which state each button's graphic is in.
TEST(UiStyleButtons, TheDrawListCarriesTheButtonsState) {
    UiTest::UiWorld w;
    Engine::GameObject& o = w.Element("Button", {0, 0}, {100, 100});
    o.AddComponent<Engine::Image>();
    auto& button = o.AddComponent<Engine::Button>();
    // A child of the button object, drawn after it, so it is the second item in each list below.
    // Its state stays None: a button's state belongs to its own graphic and doesn't spread to
    // children.
    Engine::GameObject& label = w.Element("Label", {0, 0}, {100, 100}, &o);
    label.AddComponent<Engine::Image>().SetColor({1, 1, 1, 1});
    w.Step();
    // Builds a new draw list on each call and runs no frame, so it shows the state at that moment.
    const auto states = [&] {
        std::vector<Engine::UiDrawItem> items;
        w.Ui().BuildDrawList(items);
        std::vector<ButtonState> out;
        for (const Engine::UiDrawItem& item : items)
            out.push_back(item.button);
        return out;
    };
    EXPECT_EQ(states(), (std::vector{ButtonState::Normal, ButtonState::None}));
    w.platform.PointerDown({50, 50});
    w.Step();
    EXPECT_EQ(states(), (std::vector{ButtonState::Pressed, ButtonState::None}));
    // The press is released first, so that the disabled state below is not mixed with a held
    // pointer.
    w.platform.PointerUp({50, 50});
    w.Step();
    button.SetInteractable(false);
    // No step follows SetInteractable, so the change must be visible in the very next draw list.
    EXPECT_EQ(states(), (std::vector{ButtonState::Disabled, ButtonState::None}));
    auto& group = o.AddComponent<Engine::CanvasGroup>();
    // With the button's own flag back on, only the group can be what disables it.
    button.SetInteractable(true);
    group.SetInteractable(false);
    EXPECT_EQ(states(), (std::vector{ButtonState::Disabled, ButtonState::None}));
}

// A rectangle with a landscape placement takes it while the window is wider than tall and gets the
// scene's own back when the window turns again.
TEST(UiLandscapeLayout, TheRectangleFollowsTheWindowsShape) {
    UiTest::UiWorld w({540, 960}, {1080.0f, 1920.0f});
    Engine::GameObject& o = w.Element("Grid", {100, 200}, {300, 400});
    auto& layout = o.AddComponent<Engine::LandscapeLayout>();
    // With both anchors on one point, sizeDelta is the whole size of the rectangle: 600 x 500.
    layout.anchorMin = layout.anchorMax = {1.0f, 0.5f};
    layout.anchoredPosition = {-50.0f, 10.0f};
    layout.sizeDelta = {600.0f, 500.0f};
    auto* rect = o.GetComponent<Engine::RectTransform>();
    struct Case {
        glm::ivec2 screen;
        bool landscape;
    };
    // The shape changes back and forth twice, which would expose a layout that saved the landscape
    // values as the scene's own. The square window counts as not landscape, because width must
    // exceed height.
    for (const Case c : {Case{{540, 960}, false}, Case{{960, 540}, true}, Case{{1440, 2560}, false},
                         Case{{2560, 1440}, true}, Case{{600, 600}, false}}) {
        w.platform.SetScreen(c.screen, 160.0f);
        // The placement is checked after a frame has run with the new window size.
        w.Step();
        EXPECT_EQ(layout.IsLandscape(), c.landscape) << c.screen.x << "x" << c.screen.y;
        // The values expected outside landscape are those Element set above: anchors at zero,
        // position {100, 200} and size {300, 400}.
        EXPECT_EQ(rect->GetAnchorMin(), c.landscape ? glm::vec2(1.0f, 0.5f) : glm::vec2(0.0f));
        EXPECT_EQ(rect->GetAnchoredPosition(),
                  c.landscape ? glm::vec2(-50.0f, 10.0f) : glm::vec2(100.0f, 200.0f));
        EXPECT_EQ(rect->GetSizeDelta(), c.landscape ? glm::vec2(600.0f, 500.0f) : glm::vec2(300.0f, 400.0f));
    }
}

}  // namespace
