// The privacy gate of the shipped build: the first scene, with the game after it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/GameSetup.hpp"
#include "game/consent/LinkOpener.hpp"
#include "game/consent/PolicyManager.hpp"
#include "game/consent/PolicyView.hpp"
#include "game/consent/PolicyWindow.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace fs = std::filesystem;
using PolicyPopup::PolicyManager;
using PolicyPopup::PolicyView;
using PolicyPopup::PolicyWindow;

namespace {

const fs::path kData = TRIMLINE_DATA_DIR;

// Reads the text straight from the data file and not through the game's text source, so the
// expected value does not depend on the code under test. pugixml answers a missing key or language
// with an empty string, not with an error.
std::string ShippedText(const char* key, const char* code) {
    pugi::xml_document document;
    document.load_file((kData / "Localization.xml").c_str());
    return document.document_element().child(key).attribute(code).value();
}

// A run of the shipped build on a device of `language`, with saves and preferences in `folder`.
struct Gate {
    // Declared before the runtime, which refers to it: members are destroyed in reverse order, so
    // the runtime goes first.
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;

    // `before` takes the place of AddBuildScenes and does not add to it, so a caller that passes
    // one has to list the scenes itself. The language is set before the runtime exists, so the
    // first texts are already picked by it.
    explicit Gate(const fs::path& folder, const std::string& language = "en",
                  const std::function<void(Engine::Runtime&)>& before = {}) {
        platform.SetSystemLanguage(language);
        Ostrel::Managers::LoadingManager::BeginNewRun();
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{kData, folder, 7});
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        if (before)
            before(*runtime);
        else
            EXPECT_TRUE(Ostrel::AddBuildScenes(*runtime));
        // Scene 0 is loaded and given one frame, so a test finds the window set up. With an
        // acceptance stored in `folder`, the game's scene is already active when the constructor
        // returns.
        runtime->LoadScene(0);
        Step();
    }
    void Step() { platform.Step(*runtime, 1.0 / 60.0); }

    // Looked up anew on each call, since the object goes away with the gate's scene; null after
    // that.
    PolicyManager* Manager() { return runtime->FindObjectOfType<PolicyManager>(); }
    PolicyWindow* Window() {
        PolicyView* view = runtime->FindObjectOfType<PolicyView>();
        return view ? view->GetWindow() : nullptr;
    }
    // A window point over `point` of an object's rectangle (from its lower-left corner).
    static glm::vec2 ScreenPoint(const Engine::GameObject& object, glm::vec2 point) {
        // `point` counts from the corner, the frame's rectangle from the object's own origin. With
        // rect.min (-50, -20) and size (100, 40), the centre (50, 20) becomes the local point (0,
        // 0), which toScreen then maps to the window.
        const Engine::UiFrame frame = Engine::ResolveFrame(object);
        return frame.toScreen.Apply(frame.rect.min + point);
    }
    // Press and release both come before the one frame that is run, so that frame sees a complete
    // click and its effects can be checked on return.
    void Tap(glm::vec2 at) {
        platform.PointerDown(at);
        platform.PointerUp(at);
        Step();
    }
    void TapCentre(const Engine::GameObject& object) {
        Tap(ScreenPoint(object, Engine::ResolveFrame(object).rect.size * 0.5f));
    }
    // The centre of the first span of the main text that belongs to a link (or to none).
    glm::vec2 MainTextSpan(bool onLink) {
        // A span matches when "has no link" differs from `onLink`: for true it needs a link, for
        // false it needs plain text. The first match in layout order wins, which matters when the
        // text holds more than one link.
        const Engine::RichText& main = *Window()->mainText;
        const Engine::TextLayout& layout = main.GetLayout();
        for (const auto& span : layout.Spans())
            if (main.GetRuns()[span.run].link.empty() != onLink)
                return ScreenPoint(main.GetGameObject(), layout.SpanRect(span).Center());
        // Marks the test as failed but lets it run on, as the function has to return a point.
        ADD_FAILURE() << "no such span in " << main.GetText();
        return {};
    }
};

// Gives each test a save folder of its own, named after the process and the test. Several Gate
// objects in one test share it, which is how a later run sees what an earlier one stored.
struct PolicyGate : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("trimline-gate-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same name may have left, since a stored acceptance
        // would skip the gate.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Reads the file on disk and not the runtime's preferences, so it proves that the answer was
    // written. -1 means no file or no such key; a stored 0 would come back as 0.
    int StoredAcceptance() const {
        std::ifstream in(folder / "preferences.json");
        if (!in)
            return -1;
        return nlohmann::json::parse(in).value(PolicyManager::PREFS_KEY, -1);
    }
};

TEST_F(PolicyGate, FirstRunShowsItOkayGoesOnAndLaterRunsSkipIt) {
    {
        Gate gate(folder);
        EXPECT_EQ(gate.runtime->GetActiveSceneIndex(), 0);
        // Valid while the gate's scene is loaded, so everything about the window is checked before
        // okay is tapped.
        PolicyWindow* window = gate.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetName(), "Portrait");
        EXPECT_TRUE(window->GetGameObject().IsActiveInHierarchy());
        EXPECT_EQ(window->headerText->GetText(), ShippedText("header_text", "EN"));
        EXPECT_EQ(window->okText->GetText(), ShippedText("button_ok", "EN"));
        EXPECT_EQ(window->mainText->GetText(),
                  ShippedText("main_text", "EN") +
                      " <link=\"https://www.example.com/trimline/privacy-policy\"><#0099ff>" +
                      ShippedText("main_text_policy", "EN") + "</color></link>");
        // The window stays until the player answers.
        gate.platform.RunFor(*gate.runtime, 5.0);
        EXPECT_EQ(gate.runtime->GetActiveSceneIndex(), 0);
        EXPECT_EQ(StoredAcceptance(), -1);

        gate.TapCentre(window->okButton->GetGameObject());
        // The tap ran a single frame: within it the acceptance reached the disk and the game's
        // scene became active.
        EXPECT_EQ(StoredAcceptance(), 1);
        EXPECT_EQ(gate.runtime->GetActiveSceneIndex(), 1);
        EXPECT_EQ(gate.Manager(), nullptr);
        EXPECT_FALSE(gate.runtime->IsQuitting());
    }
    // Capturing begins before the second run is built, so errors from its start and its first
    // frame count too.
    Engine::LogCapture log;
    Gate later(folder);
    // Straight on: the game is running before the first frame, the gate never drew.
    EXPECT_EQ(later.runtime->GetActiveSceneIndex(), 1);
    EXPECT_EQ(later.runtime->FindObjectOfType<PolicyView>(true), nullptr);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

TEST_F(PolicyGate, TheBackKeyQuitsWhileTheGateIsShown) {
    Gate gate(folder);
    // A frame without the key comes first, to show that the gate does not quit by itself.
    gate.Step();
    EXPECT_FALSE(gate.runtime->IsQuitting());
    gate.platform.PressBack();
    gate.Step();
    EXPECT_TRUE(gate.runtime->IsQuitting());
    // Quitting is no answer: nothing is stored, so the gate is shown again on the next start.
    EXPECT_EQ(StoredAcceptance(), -1);
}

TEST_F(PolicyGate, AClickOnTheLinkOpensThePolicyAddressAndBesideItNothing) {
    Gate gate(folder);
    // The tap beside the link comes first, while the list of opened addresses is still empty. The
    // exact list after the second tap then shows that one address was opened, once.
    gate.Tap(gate.MainTextSpan(false));
    EXPECT_TRUE(gate.platform.OpenedUrls().empty());
    gate.Tap(gate.MainTextSpan(true));
    EXPECT_EQ(gate.platform.OpenedUrls(),
              std::vector<std::string>{"https://www.example.com/trimline/privacy-policy"});
    // Opening the policy is not accepting it.
    EXPECT_EQ(gate.runtime->GetActiveSceneIndex(), 0);
}

// Only the configured address opens, and only when it is https; it stands quoted in the markup.
TEST_F(PolicyGate, OnlyTheConfiguredHttpsAddressIsOpened) {
    // One configured address and what a click should open. `clickExtra` picks the link in
    // `extraText` in place of the policy's own.
    struct Case {
        std::string urlLink;
        std::string extraText;  // put before the main text, as a translator's slip would
        bool clickExtra;
        std::vector<std::string> opened;
        // Part of the warning expected in the log, or nullptr where the log is not checked.
        const char* warning;
    };
    // The address stands between double quotes in the markup, so a quote in it has to be
    // rewritten: "q" becomes %22q%22. The characters &, > and a space pass through unchanged. The
    // last case configures a good address but clicks a foreign one, which must stay closed.
    const Case cases[] = {
        {"https://example.org/p?a=1&b=2", "", false, {"https://example.org/p?a=1&b=2"}, nullptr},
        {"https://example.org/a>b c", "", false, {"https://example.org/a>b c"}, nullptr},
        {"https://example.org/\"q\"", "", false, {"https://example.org/%22q%22"}, nullptr},
        {"http://example.org/privacy", "", false, {}, "not an https address"},
        {"javascript:alert(1)", "", false, {}, "not an https address"},
        {"https://example.org/p",
         "<link=\"https://elsewhere.example/\">elsewhere</link> ",
         true,
         {},
         "is not the privacy policy's address"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        Gate gate(folder, "en", [&](Engine::Runtime& rt) { ASSERT_TRUE(Ostrel::AddBuildScenes(rt)); });
        PolicyManager* manager = gate.Manager();
        ASSERT_NE(manager, nullptr);
        auto* view = gate.runtime->FindObjectOfType<PolicyView>();
        auto* texts = gate.runtime->FindObjectOfType<OstrelTools::OstrelTextSource>();
        // The gate's first frame has already filled the window with the shipped address. This
        // second Init builds the main text again with the case's address, so it must come before
        // the text is read and extended below.
        view->Init(manager->viewOrientation, manager->PickStyle(), c.urlLink, texts);
        Engine::RichText& main = *gate.Window()->mainText;
        // Added after Init, so the view knows nothing of the extra link as a configured address.
        main.SetText(c.extraText + main.GetText());
        Engine::LogCapture log;
        if (c.clickExtra) {
            // The extra text stands in front, so the first span on a link is the foreign one.
            gate.Tap(gate.MainTextSpan(true));
        } else {
            // The last span on a link is the policy's.
            const Engine::TextLayout& layout = main.GetLayout();
            const auto& spans = layout.Spans();
            // Searched from the end, because the policy's link follows the explanation in the
            // English order.
            for (auto it = spans.rbegin(); it != spans.rend(); ++it)
                if (!main.GetRuns()[it->run].link.empty()) {
                    // The link kept in the text is the address in its rewritten form, not always
                    // the configured string itself.
                    EXPECT_EQ(main.GetRuns()[it->run].link, PolicyView::LinkTargetOf(c.urlLink)) << c.urlLink;
                    gate.Tap(Gate::ScreenPoint(main.GetGameObject(), layout.SpanRect(*it).Center()));
                    // One tap is enough: a second would add to the opened addresses, and the tap
                    // has run a frame since the spans were fetched.
                    break;
                }
        }
        EXPECT_EQ(gate.platform.OpenedUrls(), c.opened) << c.urlLink;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.warning)) << c.urlLink;
        }
    }
}

// ComposeMainText is static and works on plain strings, so no gate or runtime is needed here. T
// stands for the explanation, P for the words of the link and u for its address.
TEST(PolicyText, TheLinkGoesBeforeOrAfterTheExplanationByLanguage) {
    struct Case {
        const char* language;
        const char* text;
    };
    // The order and the space vary separately: Japanese and Korean both put the link first, but
    // Japanese has no space after it.
    const Case cases[] = {
        {"EN", "T <link=\"u\"><#0099ff>P</color></link>"},
        {"RU", "T <link=\"u\"><#0099ff>P</color></link>"},
        {"JP", "<link=\"u\"><#0099ff>P</color></link>T"},
        {"KO", "<link=\"u\"><#0099ff>P</color></link> T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolicyView::ComposeMainText(c.language, "T", "P", "u"), c.text) << c.language;
}

// The gate orders its text by the language its texts are in: a Korean or French device reads English,
// so it gets the English order too, not English words in the Korean order.
TEST_F(PolicyGate, DevicesWithoutTextsGetTheWholeEnglishGate) {
    const std::string english = ShippedText("main_text", "EN");
    for (const char* device : {"ko-KR", "fr-FR", "zh-TW"}) {
        fs::remove_all(folder);
        Gate gate(folder, device);
        const std::string text = gate.Window()->mainText->GetText();
        // Comparing the beginning is enough to prove the order: with the link in front, the text
        // would start with its markup and not with the English explanation.
        EXPECT_EQ(text.substr(0, english.size()), english) << device;
        EXPECT_EQ(gate.Window()->headerText->GetText(), ShippedText("header_text", "EN")) << device;
    }
    fs::remove_all(folder);
    // The device reports ja while the text file's attribute is JP, so this also covers the step
    // from one code to the other.
    Gate japanese(folder, "ja");
    EXPECT_EQ(japanese.Window()->mainText->GetText(),
              "<link=\"https://www.example.com/trimline/privacy-policy\"><#0099ff>" +
                  ShippedText("main_text_policy", "JP") + "</color></link>" + ShippedText("main_text", "JP"));
    EXPECT_EQ(japanese.Window()->headerText->GetText(), ShippedText("header_text", "JP"));
}

// Runs PickStyle on changed lists of styles and then checks that Init really paints the window
// with the style picked.
TEST_F(PolicyGate, TheStyleOfTheWantedSchemeElseTheFirst) {
    struct Case {
        PolicyPopup::PolicyTypeStyleEnum wanted;
        std::vector<std::string> styles;
        PolicyPopup::PolicyTypeStyleEnum applied;
    };
    using enum PolicyPopup::PolicyTypeStyleEnum;
    // In the first case the light style is found although the dark one is listed first, so the
    // scheme counts before the order. In the last one no light style exists and the first in the
    // list, the dark one, is taken.
    const Case cases[] = {
        {Light, {"config/PolicyViewDark", "config/PolicyViewLight"}, Light},
        {Dark, {"config/PolicyViewDark", "config/PolicyViewLight"}, Dark},
        {Light, {"config/PolicyViewDark"}, Dark},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        Gate gate(folder);
        PolicyManager& manager = *gate.Manager();
        manager.typeStyle = c.wanted;
        // The scene's own styles have to go, or the last case would still find a light one.
        manager.styles.clear();
        for (const std::string& name : c.styles)
            manager.styles.push_back(Engine::LoadAsset<PolicyPopup::PolicyViewStyle>(*gate.runtime, name));
        const PolicyPopup::PolicyViewStyle* style = manager.PickStyle();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->typeStyle, c.applied);
        // The window was already painted with the scene's style in the first frame, so Init has to
        // run again before the colours are compared.
        gate.runtime->FindObjectOfType<PolicyView>()->Init(manager.viewOrientation, style, manager.urlLink,
                                                           manager.textSource.Get());
        EXPECT_EQ(gate.Window()->headerText->GetColor(), style->headerTextColor);
        EXPECT_EQ(gate.Window()->windowImage->GetColor(), style->windowImageColor);
    }
}

// Broken scene data never leaves the player on a gate that cannot be passed.
TEST_F(PolicyGate, BrokenSceneDataStillLetsThePlayerThrough) {
    // A build with the gate as its sole scene, index 0, so okay has nowhere to go.
    const auto gateOnly = [](Engine::Runtime& rt) { rt.AddSceneFileToBuild("Policy", "scenes/Policy"); };
    {
        // No scene after the gate, and nothing else to go to: it says so and quits instead of staying.
        Engine::LogCapture log;
        Gate gate(folder, "en", gateOnly);
        gate.TapCentre(gate.Window()->okButton->GetGameObject());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no scene but the privacy gate"));
        EXPECT_TRUE(gate.runtime->IsQuitting());
    }
    fs::remove_all(folder);
    {
        // The game listed before the gate: the game is loaded.
        Engine::LogCapture log;
        Gate gate(folder, "en", [](Engine::Runtime& rt) {
            rt.AddSceneFileToBuild("Game", "scenes/Game");
            rt.AddSceneFileToBuild("Policy", "scenes/Policy");
        });
        // The constructor loaded scene 0, which is the game in this order. The gate at index 1 is
        // loaded by hand and needs a frame before its window can be tapped.
        gate.runtime->LoadScene(1);
        gate.Step();
        gate.TapCentre(gate.Window()->okButton->GetGameObject());
        EXPECT_EQ(gate.runtime->GetActiveSceneIndex(), 0);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no scene after the privacy gate"));
    }
    fs::remove_all(folder);
    {
        // No styles, no text source of its own, a fade of no length or a negative one: the window is
        // shown, fully, with the shared texts, and okay goes on.
        for (const float fade : {0.0f, -1.0f}) {
            fs::remove_all(folder);
            Gate gate(folder, "en", [](Engine::Runtime& rt) { ASSERT_TRUE(Ostrel::AddBuildScenes(rt)); });
            // The reference holds while the gate's scene is loaded, which is until the tap on okay
            // at the end.
            PolicyManager& manager = *gate.Manager();
            auto* view = gate.runtime->FindObjectOfType<PolicyView>();
            manager.styles.clear();
            manager.textSource = nullptr;
            view->transitionsDuration = fade;
            // The first frame may already have begun to show the window. Starting again from 0
            // makes the later check for 1 prove that this Init shows it.
            view->transitionCanvas->SetAlpha(0.0f);
            Engine::LogCapture log;
            EXPECT_EQ(manager.PickStyle(), nullptr);
            view->Init(manager.viewOrientation, manager.PickStyle(), manager.urlLink,
                       manager.textSource.Get());
            // Okay reaches the manager through this callback. It is set after the test's own Init,
            // so the tap leads to AcceptPolicy whatever Init left there.
            view->OnUserAcceptsPolicy = [&manager] { manager.AcceptPolicy(); };
            gate.Step();
            // One frame has passed: a duration of 0 or -1 must end at full opacity at once,
            // neither hidden nor at a value spoiled by dividing by the duration.
            EXPECT_FLOAT_EQ(view->transitionCanvas->GetAlpha(), 1.0f) << fade;
            EXPECT_EQ(gate.Window()->headerText->GetText(), ShippedText("header_text", "EN"));
            gate.TapCentre(gate.Window()->okButton->GetGameObject());
            EXPECT_EQ(gate.runtime->GetActiveSceneIndex(), 1) << fade;
        }
    }
}

}  // namespace
