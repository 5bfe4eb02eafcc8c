/*
 * Checks that UI components can be created and configured from scene JSON alone, and that a wrong
 * enum name gives a useful error. FileWorld registers the UI component types with a headless
 * runtime and then passes the parsed text to SceneLoader. The tests read the results back through
 * the components' getters without running a frame, so what they see is the state straight after
 * loading.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiTestSupport.hpp"
#include "engine/core/SceneLoader.hpp"

using namespace Engine;

namespace {

struct FileWorld {
    // Declared before runtime, which is built from a reference to it.
    Backends::HeadlessPlatform platform;
    Runtime runtime{platform};
    // Registration comes before any Load, so the loader can match the "type" names in the JSON to
    // components.
    FileWorld() { RegisterUiComponents(runtime.GetRegistry()); }
    // Adds the objects to the active scene. "ui.json" is only the name handed to the loader, as no
    // file is opened. Malformed JSON throws from parse before the loader runs.
    void Load(const char* text) {
        SceneLoader::LoadSceneJson(runtime, runtime.GetActiveScene(), nlohmann::json::parse(text), "ui.json");
    }
};

TEST(UiSceneFiles, EveryUiComponentCanBeBuiltFromData) {
    FileWorld w;
    // Set before loading. 540 / 360 and 960 / 640 both give 1.5, so the expected scale factor is
    // the same whether width or height is matched.
    w.platform.SetScreen({540, 960}, 240.0f);
    w.Load(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [360, 640],
                                          "matchWidthOrHeight": 1, "sortOrder": 2}}],
       "children": [
        {"name": "Joystick", "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           {"type": "TouchArea"}]},
        {"name": "Window", "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, -50],
                                                "pivot": [0.5, 1]}},
           {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": false, "blocksRaycasts": true}}],
         "children": [
          {"name": "Bar", "components": [
             {"type": "RectTransform", "fields": {"anchoredPosition": [10, 20], "sizeDelta": [200, 20]}},
             {"type": "Image", "fields": {"sprite": "bar", "color": [1, 0, 0, 1], "type": "Filled",
                                          "fillMethod": "Vertical", "fillOrigin": 1, "fillClockwise": false,
                                          "fillAmount": 3.5, "raycastTarget": false}}]},
          {"name": "Ok", "components": [
             {"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "button"}},
             {"type": "Button", "fields": {"interactable": false, "targetGraphic": "Canvas/Window/Ok",
                                           "disabledColor": [0.5, 0.5, 0.5, 0.5]}}]},
          {"name": "Label", "components": [
             {"type": "RectTransform"},
             {"type": "Text", "fields": {"text": "X2", "fontSize": 48, "font": "Bold", "alignment": "LowerRight"}}]},
          {"name": "Policy", "components": [
             {"type": "RectTransform"},
             {"type": "RichText", "fields": {"text": "a <link=u>b</link>", "alignment": "MiddleCenter",
                                             "wordWrap": false}}]}
         ]}
       ]}
    ]})");
    // Find takes a bare object name even for nested objects such as "Bar", whereas the button's
    // targetGraphic in the JSON is written as a full path from the root.
    auto* canvas = w.runtime.Find("Canvas")->GetComponent<Canvas>();
    EXPECT_EQ(canvas->GetSortOrder(), 2);
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 1.5f);
    EXPECT_EQ(UiSystem::Of(w.runtime).GetCanvases(), (std::vector<Canvas*>{canvas}));
    EXPECT_NE(w.runtime.Find("Joystick")->GetComponent<TouchArea>(), nullptr);

    auto* window = w.runtime.Find("Window")->GetComponent<RectTransform>();
    // The canvas is 360 x 640 units. The window stretches over it with a sizeDelta of -50 in
    // height, which leaves 590. Its pivot is on the top edge, so the 50 come off the bottom and
    // the rect starts at y = 50.
    EXPECT_EQ(window->GetCanvasRect(), (UiRect{{0, 50}, {360, 590}}));
    auto* group = w.runtime.Find("Window")->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group->GetAlpha(), 0.5f);
    EXPECT_FALSE(group->IsInteractable());

    auto* bar = w.runtime.Find("Bar")->GetComponent<Image>();
    EXPECT_EQ(bar->GetSprite(), "bar");
    EXPECT_EQ(bar->GetType(), ImageType::Filled);
    EXPECT_EQ(bar->GetFillMethod(), FillMethod::Vertical);
    EXPECT_EQ(bar->GetFillOrigin(), 1);
    EXPECT_FALSE(bar->IsFillClockwise());
    // Values above 1 are clamped on loading.
    EXPECT_FLOAT_EQ(bar->GetFillAmount(), 1.0f);  // written as 3.5
    EXPECT_FALSE(bar->IsRaycastTarget());
    EXPECT_EQ(bar->GetColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(bar->GetRectTransform()->GetAnchoredPosition(), glm::vec2(10, 20));

    auto* ok = w.runtime.Find("Ok")->GetComponent<Button>();
    EXPECT_FALSE(ok->GetInteractable());
    // The path leads back to the button's own object, and the reference resolves to the Image
    // there.
    EXPECT_EQ(ok->GetTargetGraphic(), w.runtime.Find("Ok")->GetComponent<Image>());
    // The button is loaded as not interactable, so its disabledColor, 0.5 in all four channels, is
    // already on the graphic before any frame has run.
    EXPECT_EQ(ok->GetTargetGraphic()->GetTint(), glm::vec4(0.5f));

    auto* label = w.runtime.Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->GetText(), "X2");
    EXPECT_FLOAT_EQ(label->GetFontSize(), 48.0f);
    EXPECT_EQ(label->GetFont(), "Bold");
    EXPECT_EQ(label->GetAlignment(), TextAlignment::LowerRight);

    auto* policy = w.runtime.Find("Policy")->GetComponent<RichText>();
    EXPECT_EQ(policy->GetAlignment(), TextAlignment::MiddleCenter);
    EXPECT_FALSE(policy->IsWordWrap());
    // The markup splits into plain "a " and linked "b", so the link is on run 1. The count is
    // asserted first because the next line indexes into the runs.
    ASSERT_EQ(policy->GetRuns().size(), 2u);
    EXPECT_EQ(policy->GetRuns()[1].link, "u");
    // A plain label and a rich one are different kinds of label.
    EXPECT_EQ(w.runtime.Find("Policy")->GetComponent<Text>(), nullptr);
    // Looking up the common TextLabel type finds the RichText, while the lookup of Text above does
    // not.
    EXPECT_NE(w.runtime.Find("Policy")->GetComponent<TextLabel>(), nullptr);
}

TEST(UiSceneFiles, ABadNameIsReportedWithTheChoices) {
    FileWorld w;
    try {
        w.Load(
            R"({"objects": [{"name": "L", "components": [{"type": "Text", "fields": {"alignment": "Centre"}}]}]})");
        // Reached only if loading accepts "Centre". An exception of another type would pass the
        // catch below and fail the test as well.
        ADD_FAILURE() << "no error";
    } catch (const SceneLoadError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("field \"alignment\""), std::string::npos) << message;
        // One valid name stands for the list of choices the message must offer.
        EXPECT_NE(message.find("\"MiddleCenter\""), std::string::npos) << message;
    }
}

}  // namespace
