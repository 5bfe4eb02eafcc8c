/*
 * Checks which object a pointer event reaches and what happens when its handler fails. A press is
 * hit-tested against the graphics from the top down; the topmost one that takes the pointer
 * decides, and the event then climbs from it to the nearest object with a handler. Pointer input
 * is queued on the platform and dispatched by a step of the runtime. Most tests share the Screen
 * fixture, whose two counters tell a click on the button from a press that fell through to the
 * touch area. The last test covers how long a UI lives beside its runtime.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.hpp"
#include "engine/core/Log.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

// The usual screen: the touch area under everything, a window with a button over its middle.
struct Screen : UiWorld {
    TouchArea* area;
    GameObject* window;
    Button* button;
    Image* buttonImage;
    // The listeners write these counters through a captured this, so a Screen has to stay where it
    // was built and must not be copied or moved.
    int clicks = 0;
    int downs = 0;

    Screen() {
        // Made before the window, so it lies below it: later siblings are on top.
        auto& areaObject = Stretched("TouchArea");
        area = &areaObject.AddComponent<TouchArea>();
        area->OnPointerDownEvent.Subscribe([this] { ++downs; });
        window = &Stretched("Window");
        auto& b = Element("Button", {400, 400}, {200, 200}, window);
        // The image is what the pointer hits; the button merely handles the event. Rows that
        // switch the image off therefore make the button unreachable.
        buttonImage = &b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        button->OnClick.AddListener([this] { ++clicks; });
    }
    // The middle of the button, which covers 400 to 600 on both axes; the other point is well
    // outside it.
    static constexpr glm::vec2 kOnButton{500, 500};
    static constexpr glm::vec2 kBesideButton{100, 100};
};

TEST(PointerRouting, TheTopmostElementThatTakesThePointerGetsItTable) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> setup;
        // One and zero is a click, zero and one means the pointer fell through to the area, and
        // two zeros mean that something took the pointer and did nothing with it.
        int clicks, downs;  // on the button, on the touch area
    };
    const Case cases[] = {
        {"a button over the area", [](Screen&) {}, 1, 0},
        {"a button whose image lets the pointer through",
         [](Screen& s) { s.buttonImage->SetRaycastTarget(false); }, 0, 1},
        {"a button whose image is disabled", [](Screen& s) { s.buttonImage->SetEnabled(false); }, 0, 1},
        {"a switched-off window", [](Screen& s) { s.window->SetActive(false); }, 0, 1},
        {"a locked button still blocks", [](Screen& s) { s.button->SetInteractable(false); }, 0, 0},
        {"a disabled button hands the pointer to what holds it, here nothing",
         [](Screen& s) { s.button->SetEnabled(false); }, 0, 0},
        {"a window group that is not interactable still blocks",
         [](Screen& s) { s.window->AddComponent<CanvasGroup>().SetInteractable(false); }, 0, 0},
        {"a window group that does not block raycasts",
         [](Screen& s) { s.window->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }, 0, 1},
        {"a non-blocking group that is disabled has no say",
         [](Screen& s) {
             // The flag alone would let the pointer through, as in the row above; disabling the
             // group afterwards cancels it, so the button is clicked.
             auto& g = s.window->AddComponent<CanvasGroup>();
             g.SetBlocksRaycasts(false);
             g.SetEnabled(false);
         },
         1, 0},
        {"a blocking group inside a non-blocking one lets through",
         [](Screen& s) {
             // The inner group blocks by default but cannot overrule the outer one: a single
             // enabled group that does not block is enough to let the pointer through.
             s.window->AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
             s.button->GetGameObject().AddComponent<CanvasGroup>();
         },
         0, 1},
        {"an invisible full-window image after the button covers it",
         [](Screen& s) { s.Stretched("Veil", s.window).AddComponent<Image>().SetAlpha(0.0f); }, 0, 0},
        {"the same image before the button lies below it",
         [](Screen& s) {
             // The veil is made after the button and would cover it; moving it to index 0 puts it
             // below.
             auto& veil = s.Stretched("Veil", s.window);
             veil.AddComponent<Image>();
             veil.GetTransform().SetSiblingIndex(0);
         },
         1, 0},
    };
    for (const Case& c : cases) {
        // A new screen for each row keeps the counters and the changes of one row out of the next.
        Screen s;
        c.setup(s);
        s.Tap(Screen::kOnButton);
        EXPECT_EQ(s.clicks, c.clicks) << c.what;
        EXPECT_EQ(s.downs, c.downs) << c.what;
    }
}

TEST(PointerRouting, BesideTheButtonTheAreaTakesIt) {
    Screen s;
    s.Tap(Screen::kBesideButton);
    EXPECT_EQ(s.downs, 1);
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.Ui().Raycast(Screen::kBesideButton), &s.area->GetGameObject());
    EXPECT_EQ(s.Ui().Raycast({1500, 500}), nullptr);  // off the window
}

TEST(PointerRouting, CanvasesAreSortedBySortOrder) {
    Screen s;
    // A second canvas made later, with a full-window button of its own.
    auto& overlayObject = s.runtime.CreateObject("Overlay");
    auto& overlay = overlayObject.AddComponent<Canvas>();
    overlay.SetReferenceResolution({1000, 1000});
    auto& top = s.runtime.CreateObject("Blocker", &overlayObject.GetTransform());
    auto& rt = top.AddComponent<RectTransform>();
    // Anchored to all four corners with no extra size, the blocker fills the window at any canvas
    // scale.
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    top.AddComponent<Image>();
    int blocked = 0;
    top.AddComponent<Button>().OnClick.AddListener([&] { ++blocked; });

    s.Tap(Screen::kOnButton);  // equal orders: the canvas enabled last is on top
    EXPECT_EQ(blocked, 1);
    // Below the other canvas's default order the blocker loses the tap; the list of canvases runs
    // from the lowest to the topmost.
    overlay.SetSortOrder(-1);
    s.Tap(Screen::kOnButton);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.Ui().GetCanvases(), (std::vector<Canvas*>{&overlay, s.canvas}));
    // An order of 1 would put the overlay on top again, so the second click shows that being
    // switched off counts for more than the order.
    overlay.SetSortOrder(1);
    overlayObject.SetActive(false);  // a switched-off canvas takes nothing
    s.Tap(Screen::kOnButton);
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(blocked, 1);
}

TEST(PointerRouting, ANestedCanvasIsPartOfItsOuterCanvas) {
    Screen s;
    s.window->AddComponent<Canvas>().SetSortOrder(-5);  // not a root: its order means nothing
    EXPECT_EQ(s.Ui().GetCanvases(), (std::vector<Canvas*>{s.canvas}));
    // If the -5 counted, the window would sink below the touch area and this tap would miss the
    // button.
    s.Tap(Screen::kOnButton);
    EXPECT_EQ(s.clicks, 1);
}

// A click handler of the game's own, on a parent of the graphic that is hit.
class ClickProbe : public Component, public PointerClickHandler {
public:
    // Keeps copies, so the test can read the event data after the dispatch is over.
    std::vector<PointerEventData> clicks;
    void OnPointerClick(const PointerEventData& data) override { clicks.push_back(data); }
};

TEST(PointerRouting, EventsBubbleUpToTheFirstObjectWithAHandler) {
    UiWorld w;
    auto& panel = w.Element("Panel", {0, 0}, {500, 500});
    auto& probe = panel.AddComponent<ClickProbe>();
    // The picture has a graphic but no handler, the panel a handler but no graphic: the hit and
    // the handling happen on different objects.
    w.Element("Picture", {100, 100}, {100, 100}, &panel).AddComponent<Image>();
    w.platform.PointerDown({150, 150});
    w.Step();
    EXPECT_EQ(w.Ui().GetPressedObject(), &panel);  // a click handler without a down handler is pressed
    // The release is at another point but still inside the picture (100 to 200), so it counts as a
    // click and carries both positions.
    w.platform.PointerUp({160, 170});
    w.Step();
    ASSERT_EQ(probe.clicks.size(), 1u);
    EXPECT_EQ(probe.clicks[0].pressPosition, glm::vec2(150, 150));
    EXPECT_EQ(probe.clicks[0].position, glm::vec2(160, 170));
    // The data names the graphic that was hit, not the panel that handles the event.
    EXPECT_EQ(probe.clicks[0].hit, w.runtime.Find("Picture"));
    EXPECT_EQ(w.Ui().GetPressedObject(), nullptr);
    w.Tap({300, 300});  // the panel has no graphic of its own: nothing is hit there
    EXPECT_EQ(probe.clicks.size(), 1u);
}

TEST(PointerRouting, AFailingHandlerIsLoggedAndTheNextEventStillRuns) {
    struct Case {
        std::function<void()> listener;
        const char* logged;
    };
    for (const Case& c :
         {Case{[] { throw std::runtime_error("boom"); }, "UI: OnPointerClick on \"Button\" failed: boom"},
          Case{[] { throw 7; }, "UI: OnPointerClick on \"Button\" failed with an unknown error"}}) {
        SCOPED_TRACE(c.logged);
        Screen s;
        LogCapture log;
        // Added after the fixture's own listener, which has already counted the click when this
        // one throws; that is why clicks is 1 below.
        s.button->OnClick.AddListener(c.listener);
        s.platform.PointerDown(Screen::kOnButton);
        s.platform.PointerUp(Screen::kOnButton);
        // All three events wait for the same step, so the failure comes in the middle of the
        // dispatch and this press still has to arrive.
        s.platform.PointerDown(Screen::kBesideButton);
        s.Step();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        EXPECT_EQ(s.clicks, 1);
        EXPECT_EQ(s.downs, 1);
    }
}

// A measurer that is not the default one, to tell two UIs apart.
class WideMeasurer final : public TextMeasurer {
public:
    float Width(std::string_view utf8, float fontSize, std::string_view) const override {
        // Counts bytes, so a character outside ASCII is wider than one size; the test below looks
        // at the measurer's type alone.
        return static_cast<float>(utf8.size()) * fontSize;
    }
    float LineHeight(float fontSize, std::string_view) const override { return fontSize; }
};

TEST(UiOfARuntime, EachRuntimeHasItsOwnUiWhichEndsWithIt) {
    // Declared first and so destroyed last, after the runtimes built on it.
    Backends::HeadlessPlatform platform;
    Runtime other(platform);
    auto first = std::make_unique<Runtime>(platform);
    // Find does not create a UI, so it gives null until the first call of Of, which makes one and
    // returns the same one from then on.
    EXPECT_EQ(UiSystem::Find(*first), nullptr);
    UiSystem& ui = UiSystem::Of(*first);
    EXPECT_EQ(&UiSystem::Of(*first), &ui);
    EXPECT_EQ(UiSystem::Find(*first), &ui);
    EXPECT_NE(&UiSystem::Of(other), &ui);
    // Marks this UI, so that it could be recognised if it outlived its runtime.
    ui.SetTextMeasurer(std::make_shared<WideMeasurer>());
    first.reset();
    // A new runtime (perhaps at the same address) starts with a UI of its own.
    Runtime second(platform);
    // The cast gives null for the wide measurer, so a UI left over from the first runtime would
    // fail here.
    EXPECT_NE(dynamic_cast<const MonospaceTextMeasurer*>(&UiSystem::Of(second).GetTextMeasurer()), nullptr);
}

}  // namespace
