/*
 * Checks that a TouchArea reports one press and one release for each hold, however the touch ends,
 * and leaves touches on a button above it alone. Pointer events are queued on the headless
 * platform and delivered by Step. The area's subscribers then write to a journal, which the tests
 * compare as a whole, so a missing, repeated or misordered event shows up.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

// The touch area over the whole window and a button over its lower-left corner, above it.
struct Joystick : UiWorld {
    // The subscribers capture this, so a Joystick must stay where it was built and not be copied.
    TouchArea* area;
    Button* button;
    std::vector<std::string> journal;
    int clicks = 0;

    Joystick() {
        area = &Stretched("TouchArea").AddComponent<TouchArea>();
        // Each subscriber notes the flag it sees.
        area->OnPointerDownEvent.Subscribe(
            [this] { journal.push_back(area->IsPressed() ? "down+" : "down-"); });
        area->OnPointerUpEvent.Subscribe([this] { journal.push_back(area->IsPressed() ? "up+" : "up-"); });
        // The button covers 0 to 100 both ways, so {50, 50} hits it while {500, 500} reaches only
        // the area.
        auto& b = Element("Button", {0, 0}, {100, 100});
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        button->OnClick.AddListener([this] { ++clicks; });
    }
    void Queue(InputEvent::Kind kind, glm::vec2 at) { platform.Queue({kind, at}); }
};

TEST(TouchArea, ThePressedFlagIsSetBeforeEachEvent) {
    Joystick j;
    j.Queue(InputEvent::Kind::PointerDown, {500, 500});
    j.Step();
    EXPECT_TRUE(j.area->IsPressed());
    j.Queue(InputEvent::Kind::PointerMove, {600, 600});
    j.Step();
    EXPECT_TRUE(j.area->IsPressed());
    j.Queue(InputEvent::Kind::PointerUp, {600, 600});
    j.Step();
    EXPECT_FALSE(j.area->IsPressed());
    // The flag already has its new value when the event fires, and the move in between adds no
    // entry.
    EXPECT_EQ(j.journal, (std::vector<std::string>{"down+", "up-"}));
}

TEST(TouchArea, ATouchThatEndsElsewhereOrIsCancelledStillEndsTheHold) {
    struct Case {
        const char* what;
        InputEvent::Kind end;
        glm::vec2 at;
    };
    const Case cases[] = {
        {"lifted over the button", InputEvent::Kind::PointerUp, {50, 50}},
        {"lifted outside the window", InputEvent::Kind::PointerUp, {-40, 2000}},
        {"cancelled", InputEvent::Kind::PointerCancel, {500, 500}},
    };
    for (const Case& c : cases) {
        Joystick j;
        j.Queue(InputEvent::Kind::PointerDown, {500, 500});
        // Both events arrive in the same step, so a press that begins and ends within one frame
        // must still give both callbacks. Lifting over the button is no click, because the press
        // began on the area.
        j.Queue(c.end, c.at);
        j.Step();
        EXPECT_EQ(j.journal, (std::vector<std::string>{"down+", "up-"})) << c.what;
        EXPECT_FALSE(j.area->IsPressed()) << c.what;
        EXPECT_EQ(j.clicks, 0) << c.what;
    }
}

TEST(TouchArea, SwitchingTheAreaOffWhileHeldEndsTheHoldOnce) {
    Joystick j;
    j.Queue(InputEvent::Kind::PointerDown, {500, 500});
    j.Step();
    // The hold ends inside SetActive, with no step needed. The late PointerUp and the switch back
    // on must then add nothing to the journal.
    j.area->GetGameObject().SetActive(false);
    EXPECT_FALSE(j.area->IsPressed());
    j.Queue(InputEvent::Kind::PointerUp, {500, 500});
    j.Step();
    j.area->GetGameObject().SetActive(true);
    EXPECT_EQ(j.journal, (std::vector<std::string>{"down+", "up-"}));
}

TEST(TouchArea, ASecondDownWithoutAnUpReleasesTheFirstPress) {
    Joystick j;
    j.Queue(InputEvent::Kind::PointerDown, {500, 500});
    j.Queue(InputEvent::Kind::PointerDown, {700, 700});
    j.Step();
    // The old press is closed before the new one opens, so downs and ups stay paired for
    // subscribers.
    EXPECT_EQ(j.journal, (std::vector<std::string>{"down+", "up-", "down+"}));
    EXPECT_TRUE(j.area->IsPressed());
}

TEST(TouchArea, TheButtonAboveTakesItsTouchesAndTheAreaStaysUp) {
    Joystick j;
    j.Tap({50, 50});
    EXPECT_EQ(j.clicks, 1);
    EXPECT_TRUE(j.journal.empty());
}

}  // namespace
