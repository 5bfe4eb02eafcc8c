/*
 * Feeds pointer events to two buttons side by side and checks when a press and a release make a
 * click. Each test builds its own world, sends events through the headless platform, and steps a
 * frame so that the buttons can react. Clicks are counted by listeners added when the world is
 * built. Other tests cover locking, a group above the button, the listener list, the tint for each
 * state and what a copy keeps.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

struct TwoButtons : UiWorld {
    Button* a;
    Button* b;
    int aClicks = 0, bClicks = 0;
    TwoButtons() {
        auto& ao = Element("A", {0, 0}, {100, 100});
        ao.AddComponent<Image>();
        a = &ao.AddComponent<Button>();
        // The listener holds this, so a TwoButtons object must stay where it was built and not be
        // copied or moved.
        a->OnClick.AddListener([this] { ++aClicks; });
        auto& bo = Element("B", {200, 0}, {100, 100});
        bo.AddComponent<Image>();
        b = &bo.AddComponent<Button>();
        b->OnClick.AddListener([this] { ++bClicks; });
    }
    // Steps a frame of its own, so a press and the release after it arrive in different frames.
    void Press(glm::vec2 p) {
        platform.PointerDown(p);
        Step();
    }
    void Release(glm::vec2 p) {
        platform.PointerUp(p);
        Step();
    }
};

// The buttons span x from 0 to 100 and from 200 to 300, which puts the last point in the gap
// between them.
constexpr glm::vec2 kOnA{50, 50}, kOnB{250, 50}, kOff{150, 50};

TEST(ButtonClick, DownAndUpOnTheSameButtonTable) {
    struct Case {
        const char* what;
        glm::vec2 down, up;
        int a, b;
    };
    const Case cases[] = {
        {"down and up on A", kOnA, kOnA, 1, 0},     {"moved within A", kOnA, {90, 90}, 1, 0},
        {"up beside A", kOnA, kOff, 0, 0},          {"up on the other button", kOnA, kOnB, 0, 0},
        {"down beside, up on A", kOff, kOnA, 0, 0},
    };
    // A new world for each case keeps a press left over from one case out of the next.
    for (const Case& c : cases) {
        TwoButtons w;
        w.Press(c.down);
        w.Release(c.up);
        EXPECT_EQ(w.aClicks, c.a) << c.what;
        EXPECT_EQ(w.bClicks, c.b) << c.what;
    }
}

TEST(ButtonClick, DownAndUpInOneFrameClick) {
    TwoButtons w;
    w.Tap(kOnA);
    w.Tap(kOnB);
    EXPECT_EQ(w.aClicks, 1);
    EXPECT_EQ(w.bClicks, 1);
}

TEST(ButtonClick, CancelledTouchesAndLockedButtonsGiveNoClick) {
    TwoButtons w;
    w.Press(kOnA);
    EXPECT_TRUE(w.a->IsPressed());
    w.platform.Queue({InputEvent::Kind::PointerCancel, kOnA});
    w.Step();
    EXPECT_FALSE(w.a->IsPressed());
    EXPECT_EQ(w.aClicks, 0);

    w.a->SetInteractable(false);
    w.Tap(kOnA);
    EXPECT_EQ(w.aClicks, 0);
    // A press that began while the button was locked does not click once it is unlocked.
    w.Press(kOnA);
    w.a->SetInteractable(true);
    w.Release(kOnA);
    EXPECT_EQ(w.aClicks, 0);
    // Nor does one that is locked before it ends.
    w.Press(kOnA);
    w.a->SetInteractable(false);
    w.Release(kOnA);
    EXPECT_EQ(w.aClicks, 0);
    w.a->SetInteractable(true);
    // A plain tap at the end shows that the refused presses left nothing behind: the button clicks
    // again, exactly once.
    w.Tap(kOnA);
    EXPECT_EQ(w.aClicks, 1);
}

TEST(ButtonClick, AGroupAboveDecidesTheButtonsInteractability) {
    TwoButtons w;
    auto& outer = w.a->GetGameObject().AddComponent<CanvasGroup>();
    EXPECT_TRUE(w.a->IsInteractable());
    outer.SetInteractable(false);
    // IsInteractable takes the groups above into account, while GetInteractable gives the button's
    // own setting, which the group leaves unchanged.
    EXPECT_FALSE(w.a->IsInteractable());
    EXPECT_TRUE(w.a->GetInteractable());
    w.Tap(kOnA);
    EXPECT_EQ(w.aClicks, 0);
    // A disabled group no longer counts, although its own setting still says locked.
    outer.SetEnabled(false);
    w.Tap(kOnA);
    EXPECT_EQ(w.aClicks, 1);
}

TEST(ButtonClick, ListenersAddRemoveAndRemoveAll) {
    TwoButtons w;
    int n = 0;
    struct Counter {
        int* n;
        void Count() { ++*n; }
    } counter{&n};
    w.a->OnClick.AddListener(&counter, &Counter::Count);
    w.a->OnClick.AddListener(&counter, &Counter::Count);
    w.Tap(kOnA);
    EXPECT_EQ(n, 2);  // added twice, runs twice
    w.a->OnClick.RemoveListener(&counter, &Counter::Count);
    w.Tap(kOnA);
    EXPECT_EQ(n, 2);  // removing takes every copy
    // The listener from the fixture is the one left, which shows that removal matches the object
    // and method given.
    EXPECT_EQ(w.a->OnClick.ListenerCount(), 1u);
    w.a->OnClick.RemoveAllListeners();
    // Two taps were counted before the list was emptied, so this third one must not raise the
    // number.
    w.Tap(kOnA);
    EXPECT_EQ(w.aClicks, 2);
}

TEST(ButtonClick, TheTargetGraphicIsTintedByTheState) {
    TwoButtons w;
    Image* image = w.a->GetGameObject().GetComponent<Image>();
    EXPECT_EQ(w.a->GetTargetGraphic(), image);
    EXPECT_EQ(image->GetTint(), glm::vec4(1.0f));
    w.Press(kOnA);
    EXPECT_EQ(image->GetTint(), glm::vec4(0.78f, 0.78f, 0.78f, 1.0f));
    w.Release(kOnA);
    w.a->SetInteractable(false);
    EXPECT_EQ(image->GetTint(), glm::vec4(0.78f, 0.78f, 0.78f, 0.5f));
    // Disabling the component takes its tint off again, so the image does not keep the locked
    // look.
    w.a->SetEnabled(false);
    EXPECT_EQ(image->GetTint(), glm::vec4(1.0f));
}

TEST(ButtonClick, CopiesKeepTheDataButNotTheListeners) {
    TwoButtons w;
    w.a->SetInteractable(false);
    GameObject& copy = w.runtime.Instantiate(w.a->GetGameObject(), &w.canvas->GetTransform());
    auto* button = copy.GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->GetInteractable());
    EXPECT_EQ(button->OnClick.ListenerCount(), 0u);
    // The copy's target is the image on the copy itself. If it still pointed at the original's
    // image, the two buttons would tint the same one.
    EXPECT_EQ(button->GetTargetGraphic(), copy.GetComponent<Image>());
    EXPECT_EQ(w.a->GetTargetGraphic(), w.a->GetGameObject().GetComponent<Image>());
}

}  // namespace
