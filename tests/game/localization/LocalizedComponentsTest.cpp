/*
 * Checks what labels show once the localizing components beside them, or a tool that refers to
 * them, have run. A test writes a small scene as JSON, LabelWorld::Load builds it and runs one
 * frame, and TextOf reads the label back by object name. A component that is given a text source
 * asks that one; otherwise it goes to the shared OstrelLocalizationManager, which is created on
 * demand. Where something changes after the start, or no frame is run, the test calls Init() by
 * hand to have the text worked out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/GameSetup.hpp"
#include "game/localization/GUILocalizationTool.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"
#include "game/localization/OstrelLocalizeMe.hpp"

using OstrelTools::OstrelLocalizationManager;
using OstrelTools::OstrelLocalizeMe;

namespace {

// A scene read from data over the localization fixtures; the shared manager reads their
// Localization.xml, a scene text source may read another.
struct LabelWorld {
    // Declared before the runtime, which refers to it, so that the runtime is destroyed first.
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;

    explicit LabelWorld(const std::string& deviceTag = "ru") {
        // Set before any text source is built, since a source reads the device language when it
        // builds.
        platform.SetSystemLanguage(deviceTag);
        Engine::RuntimeOptions options;
        options.dataFolder = std::filesystem::path(TRIMLINE_TEST_FIXTURES) / "localization";
        runtime = std::make_unique<Engine::Runtime>(platform, options);
        // Scene data names components by type strings such as "OstrelLocalizeMe", so the types
        // must be registered before Load.
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
    }
    void Load(const char* text) {
        Engine::SceneLoader::LoadSceneJson(*runtime, runtime->GetActiveScene(), nlohmann::json::parse(text),
                                           "labels.json");
        runtime->Frame();  // the components localize when the scene starts
    }
    // A missing object or label comes back as a marker text, so the comparison in the test fails
    // with a readable reason instead of a null pointer being followed.
    template <class Label>
    std::string TextOf(const char* path) {
        Engine::GameObject* object = runtime->Find(path);
        if (!object)
            return "<no object>";
        Label* label = object->GetComponent<Label>();
        return label ? label->GetText() : "<no label>";
    }
};

TEST(LocalizeMe, ShowsTheTextOfItsCodeFromTheSharedManager) {
    LabelWorld w;
    Engine::LogCapture log;
    w.Load(R"({"objects": [
      {"name": "Play", "components": [{"type": "OstrelLocalizeMe", "fields": {"code": "play"}},
                                      {"type": "Text", "fields": {"text": "PLAY"}}]},
      {"name": "Gone", "components": [{"type": "OstrelLocalizeMe", "fields": {"code": "gone"}},
                                      {"type": "Text", "fields": {"text": "GONE"}}]}]})");
    EXPECT_EQ(w.TextOf<Engine::Text>("Play"), "ИГРАТЬ");
    // A key without an entry clears the label; its old text "GONE" does not stay.
    EXPECT_EQ(w.TextOf<Engine::Text>("Gone"), "");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Не найден ключ локализации: [gone]"));
    // The scene has no manager of its own, so this object was made by the first look-up.
    ASSERT_NE(w.runtime->Find("Auto_OstrelLocalizationManager"), nullptr);
    EXPECT_EQ(OstrelLocalizationManager::Instance()->resource, "Localization");
}

TEST(LocalizeMe, UsesTheTextSourceItIsGiven) {
    LabelWorld w("ja");
    w.Load(R"({"objects": [
      {"name": "Source", "components": [{"type": "OstrelTextSource", "fields": {"resource": "Texts"}}]},
      {"name": "Hello", "components": [{"type": "OstrelLocalizeMe", "fields": {"textSource": "Source", "code": "hello"}},
                                       {"type": "RichText"}]}]})");
    EXPECT_EQ(w.TextOf<Engine::RichText>("Hello"), "こんにちは");
    // A component with its own source does not touch the shared manager, so none was created.
    EXPECT_EQ(w.runtime->Find("Auto_OstrelLocalizationManager"), nullptr);
}

TEST(LocalizeMe, SubstitutesApplyInOrderToTheTemplateAsWritten) {
    LabelWorld w("en");
    // With substitutes the code is a template and not a key. "{a}" becomes "{name}!" in both
    // places, giving "hello: {name}! {name}!", and "{name}" then becomes "Hello". A token that
    // does not occur in the text and a blank one change nothing, so the text of "fish" does not
    // appear.
    w.Load(R"({"objects": [
      {"name": "Source", "components": [{"type": "OstrelTextSource", "fields": {"resource": "Texts"}}]},
      {"name": "Label", "components": [
        {"type": "OstrelLocalizeMe", "fields": {"textSource": "Source", "code": "hello: {a} {a}",
          "substitutes": [{"code": "{a}", "result": "with_token"}, {"code": "{name}", "result": "hello"},
                          {"code": "absent token", "result": "fish"}, {"code": "  ", "result": "fish"}]}},
        {"type": "Text"}]}]})");
    // The first substitute brings in "{name}!", which the second then replaces; the template's own
    // "hello" is not looked up.
    EXPECT_EQ(w.TextOf<Engine::Text>("Label"), "hello: Hello! Hello!");
}

TEST(LocalizeMe, ASpecialResultWinsOverTheKeyOfTheSameName) {
    LabelWorld w("en");
    // Registered before the scene loads, because the label is localized in the frame that Load
    // runs.
    OstrelLocalizeMe::Substitute::RegisterSpecial("hello", [] { return std::string("special"); });
    w.Load(R"({"objects": [
      {"name": "Source", "components": [{"type": "OstrelTextSource", "fields": {"resource": "Texts"}}]},
      {"name": "Label", "components": [
        {"type": "OstrelLocalizeMe", "fields": {"textSource": "Source", "code": "<{x}>",
          "substitutes": [{"code": "{x}", "result": "hello"}]}},
        {"type": "Text"}]}]})");
    EXPECT_EQ(w.TextOf<Engine::Text>("Label"), "<special>");

    // A second registration replaces the first, but the label changes only when Init() runs again.
    OstrelLocalizeMe::Substitute::RegisterSpecial("hello", [] { return std::string("again"); });
    w.runtime->Find("Label")->GetComponent<OstrelLocalizeMe>()->Init();
    EXPECT_EQ(w.TextOf<Engine::Text>("Label"), "<again>");

    // A null function removes the entry, and the result "hello" is a key of the source again. The
    // table is static and outlasts this test, so the entry must not be left in it.
    OstrelLocalizeMe::Substitute::RegisterSpecial("hello", nullptr);
    EXPECT_FALSE(OstrelLocalizeMe::Substitute::SpecialResults.contains("hello"));
    w.runtime->Find("Label")->GetComponent<OstrelLocalizeMe>()->Init();
    EXPECT_EQ(w.TextOf<Engine::Text>("Label"), "<Hello>");
}

TEST(LocalizeMe, OnlyTheRichLabelChangesWhenThereAreBoth) {
    LabelWorld w;
    Engine::GameObject& object = w.runtime->CreateObject("Both");
    object.AddComponent<Engine::Text>().SetText("plain");
    object.AddComponent<Engine::RichText>().SetText("rich");
    auto& localize = object.AddComponent<OstrelLocalizeMe>();
    localize.code = "play";
    // No frame is run here, so Init() is called by hand, after the code has been set.
    localize.Init();
    EXPECT_EQ(object.GetComponent<Engine::Text>()->GetText(), "plain");
    EXPECT_EQ(object.GetComponent<Engine::RichText>()->GetText(), "ИГРАТЬ");
}

TEST(LocalizeMe, AnObjectWithoutALabelIsLeftAlone) {
    LabelWorld w;
    Engine::LogCapture log;
    // The key "play" exists, so an error in the log could not be blamed on a missing text.
    w.Load(
        R"({"objects": [{"name": "Bare", "components": [{"type": "OstrelLocalizeMe", "fields": {"code": "play"}}]}]})");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST(GUILocalizationTool, FillsItsPlainAndRichLabelsWhenTheSceneStarts) {
    LabelWorld w;
    // Labels are referred to by object name. The row whose label is null must not stop the tool or
    // keep the row before it from being filled.
    w.Load(R"({"objects": [
      {"name": "Tool", "components": [{"type": "GUILocalizationTool", "fields": {
        "localizedTexts": [{"key": "play", "text": "Plain"}],
        "localizedTextMPs": [{"key": "points", "text": "Rich"}, {"key": "play", "text": null}]}}]},
      {"name": "Plain", "components": [{"type": "Text", "fields": {"text": "PLAY"}}]},
      {"name": "Rich", "components": [{"type": "RichText", "fields": {"text": "points"}}]}]})");
    EXPECT_EQ(w.TextOf<Engine::Text>("Plain"), "ИГРАТЬ");
    // The label started with the key itself as its text, so this also shows that the key was
    // looked up and not just copied.
    EXPECT_EQ(w.TextOf<Engine::RichText>("Rich"), "очков");
}

}  // namespace
