// The shipped scenes' labels with the shipped texts in each language, measured with the desktop's
// fonts: no text may overflow its box or have a word cut.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/gl/FontSet.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/GameSetup.hpp"
#include "game/consent/PolicyView.hpp"
#include "game/consent/PolicyWindow.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/localization/LanguageCodes.hpp"
#include "game/localization/OstrelLocalizeMe.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace {

struct Fit {
    std::string name;
    float fontSize;
};

// Where a label's text lies outside its box: "" when it fits.
std::string Overflow(const Engine::TextLabel& label) {
    // The result serves as verdict and message at once: callers expect "", so a failure prints the
    // text, the label's name, the font size and the number of lines.
    const Engine::TextLayout& layout = label.GetLayout();
    if (layout.Fits())
        return {};
    return "\"" + label.GetText() + "\" in " + label.GetName() + " at size " +
           std::to_string(layout.FontSize()) + " (" + std::to_string(layout.Lines().size()) + " lines)";
}

// Holds the fonts for a test and starts runtimes measured with them. The fonts are shared pointers
// because the fixture and the measurer of a started runtime both hold them.
struct ShippedScenes : ::testing::Test {
    std::shared_ptr<Backends::FontSet> fonts;
    void SetUp() override {
        std::string error;
        fonts = Backends::FontSet::Open(Backends::FontSet::DefaultPaths(), error);
        // A fatal failure in SetUp keeps the test body from running, so Start is not reached with
        // null fonts.
        ASSERT_TRUE(fonts) << error;
    }

    // The shipped build on a device of `tag`, its UI measured with the fonts, at `buildIndex`.
    std::unique_ptr<Engine::Runtime> Start(Backends::HeadlessPlatform& platform, const std::string& tag,
                                           bool game) {
        // Set before the runtime exists, so that whatever asks for the device's language while the
        // scene loads finds `tag`.
        platform.SetSystemLanguage(tag);
        // A static call, made for each start because one process builds several runtimes in turn:
        // the privacy test alone builds seven.
        Ostrel::Managers::LoadingManager::BeginNewRun();
        auto runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 3});
        // The measurer goes in before LoadScene, so the scene's labels are laid out with the real
        // fonts from their first frame.
        Engine::UiSystem::Of(*runtime).SetTextMeasurer(std::make_shared<Backends::FontTextMeasurer>(fonts));
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        EXPECT_TRUE(Ostrel::AddBuildScenes(*runtime));
        // The game scene's index is looked up among the scenes just added; the privacy gate is in
        // the scene at index 0.
        runtime->LoadScene(game ? Ostrel::GameSceneIndex(*runtime) : 0);
        // One frame of 1/60 s runs before the caller sees the scene.
        platform.Step(*runtime, 1.0 / 60.0);
        return runtime;
    }
};

TEST_F(ShippedScenes, EveryLocalizedLabelOfTheGameFitsInEveryLanguage) {
    // Declared before the runtime, which uses it by reference, so it is destroyed after it.
    Backends::HeadlessPlatform platform;
    auto runtime = Start(platform, "en", true);
    const auto labels = runtime->FindObjectsOfType<OstrelTools::OstrelLocalizeMe>(true);
    // A floor on the count: with no labels found, the loops below would pass without checking
    // anything.
    ASSERT_GE(labels.size(), 15u);
    auto& texts = runtime->CreateObject("Texts").AddComponent<OstrelTools::OstrelTextSource>();
    texts.resource = "Localization";
    texts.runtimeLanguageDefinition = false;
    // The device language is not used here; the code alone picks the texts.
    for (const auto& [device, code] : OstrelTools::kSystemLanguagesToCodes) {
        texts.ChangeLanguage(std::string(code));
        for (OstrelTools::OstrelLocalizeMe* localize : labels) {
            auto* label = localize->GetComponent<Engine::TextLabel>();
            // Labels with substitutes are passed over, since the text set below is the looked-up
            // string with nothing filled in.
            if (!label || !localize->substitutes.empty())
                continue;
            label->SetText(texts.GetLocalText(localize->code));
            EXPECT_EQ(Overflow(*label), "") << code << ": " << localize->code;
        }
    }
}

TEST_F(ShippedScenes, ThePrivacyGateFitsInEveryLanguage) {
    // The language is given to Start, so a new platform and runtime are made for each tag.
    for (const char* tag : {"en", "ru", "zh-Hans", "ja", "de", "pt", "ko"}) {
        Backends::HeadlessPlatform platform;
        auto runtime = Start(platform, tag, false);
        auto* view = runtime->FindObjectOfType<PolicyPopup::PolicyView>();
        ASSERT_NE(view, nullptr) << tag;
        for (auto* window : {view->windowPortrait.Get(), view->windowLandscape.Get()}) {
            ASSERT_NE(window, nullptr);
            // Both layouts, filled as the gate fills the one it shows.
            view->Init(window == view->windowPortrait.Get() ? PolicyPopup::PolicyViewOrientation::Portrait
                                                            : PolicyPopup::PolicyViewOrientation::Landscape,
                       nullptr, "https://www.example.com/trimline/privacy-policy",
                       runtime->FindObjectOfType<OstrelTools::OstrelTextSource>());
            for (auto* label : {window->headerText.Get(), window->mainText.Get(), window->okText.Get()}) {
                ASSERT_NE(label, nullptr);
                // An empty label would fit any box, so the text has to be there before the fit
                // means anything.
                EXPECT_NE(label->GetText(), "") << tag;
                EXPECT_EQ(Overflow(*label), "") << tag << " " << window->GetName();
            }
        }
    }
}

}  // namespace
