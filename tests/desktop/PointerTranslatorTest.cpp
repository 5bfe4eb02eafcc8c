/*
 * Feeds hand-made SDL events to a PointerTranslator and checks the engine events that come out.
 * The small builders fill in an SDL_Event, the fixture's Feed passes a sequence through one
 * translator, and Kinds turns the result into a string such as "down move up" that a table can
 * state. The translator remembers a held press between events, so the order inside a sequence
 * matters, and SetView must come first because positions depend on the window and drawable sizes.
 */
#include <SDL_touch.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/desktop/PointerTranslator.hpp"

using Backends::PointerTranslator;
using Kind = Engine::InputEvent::Kind;

namespace {

// The default `which` of 0 stands for a real mouse; SDL_TOUCH_MOUSEID there marks a mouse event
// that SDL made from a touch.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, where mouse
// events carry window coordinates.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// A nonzero `repeat` marks a key event produced by holding the key down.
SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

std::string Kinds(const std::vector<Engine::InputEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        // Indexed by the numeric value of Kind, so the names must stay in the order of that enum;
        // a kind added to it needs its name here too, or the lookup runs past the array.
        static const char* names[] = {"down", "move", "up", "cancel", "back", "quit"};
        out += (out.empty() ? "" : " ") + std::string(names[static_cast<int>(e.kind)]);
    }
    return out;
}

// A 100 x 200 window drawn at twice its size, as on a high-dpi screen.
struct Translator : ::testing::Test {
    PointerTranslator pointer;
    std::vector<Engine::InputEvent> events;

    void SetUp() override { pointer.SetView({100, 200}, {200, 400}); }
    std::string Feed(const std::vector<SDL_Event>& in) {
        // Only the output is cleared. The translator keeps its state from one Feed to the next,
        // and `events` holds the latest sequence for tests that look at positions.
        events.clear();
        for (const SDL_Event& e : in)
            pointer.Translate(e, events);
        return Kinds(events);
    }
};

TEST_F(Translator, MousePositionsAreDrawablePixelsFromTheBottomLeft) {
    EXPECT_EQ(Feed({Button(SDL_MOUSEBUTTONDOWN, 0, 0), Motion(49, 99), Button(SDL_MOUSEBUTTONUP, 99, 199)}),
              "down move up");
    // Half a point is added to reach the centre, then the window-to-drawable scale of 2 applies
    // and y is flipped: x = 0.5 * 2 = 1, y = 400 - 0.5 * 2 = 399. The second point gives 49.5 * 2
    // = 99 and 400 - 99.5 * 2 = 201.
    EXPECT_EQ(events[0].position, glm::vec2(1.0f, 399.0f));  // the top-left point's centre
    EXPECT_EQ(events[1].position, glm::vec2(99.0f, 201.0f));
    EXPECT_EQ(events[2].position, glm::vec2(199.0f, 1.0f));
    EXPECT_FALSE(pointer.IsPressed());
}

TEST_F(Translator, TouchPositionsSpanTheDrawable) {
    EXPECT_EQ(Feed({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), Finger(SDL_FINGERUP, 7, 1.5f, -0.5f)}),
              "down up");
    // Fractions scale directly to the drawable with no half-point shift: 0.25 * 200 = 50 and 400 -
    // 0.25 * 400 = 300.
    EXPECT_EQ(events[0].position, glm::vec2(50.0f, 300.0f));
    EXPECT_EQ(events[1].position, glm::vec2(200.0f, 400.0f));  // clamped to the window
}

TEST_F(Translator, OnlyOnePointerAtATime) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> in;
        const char* out;
    };
    const Case cases[] = {
        {"touch copied as mouse is ignored",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),
          Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Motion(6, 6, SDL_TOUCH_MOUSEID),
          Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)},
         "down up"},
        {"a second finger is ignored",
         {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
          Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Finger(SDL_FINGERUP, 2, 0.8f, 0.8f),
          Finger(SDL_FINGERMOTION, 1, 0.2f, 0.2f), Finger(SDL_FINGERUP, 1, 0.2f, 0.2f)},
         "down move up"},
        {"the mouse while a finger is down is ignored",
         {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Button(SDL_MOUSEBUTTONDOWN, 5, 5),
          Button(SDL_MOUSEBUTTONUP, 5, 5), Finger(SDL_FINGERUP, 1, 0.1f, 0.1f)},
         "down up"},
        {"other buttons and moves without a press are ignored",
         {Motion(3, 3), Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), Button(SDL_MOUSEBUTTONUP, 5, 5),
          Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)},
         ""},
    };
    for (const Case& c : cases) {
        // A new translator keeps a press left over from one case out of the next. It replaces the
        // fixture's own, so the view has to be set again.
        pointer = PointerTranslator();
        pointer.SetView({100, 200}, {200, 400});
        EXPECT_EQ(Feed(c.in), c.out) << c.what;
        EXPECT_FALSE(pointer.IsPressed()) << c.what;
    }
}

TEST_F(Translator, APressThatCannotEndNormallyIsCancelled) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> in;
        const char* out;
    };
    // A held press ends exactly once: where a release still arrives after the cancel, it adds
    // nothing to the expected string.
    const Case cases[] = {
        {"release outside the window",
         {Button(SDL_MOUSEBUTTONDOWN, 5, 5), Button(SDL_MOUSEBUTTONUP, -3, 250)},
         "down cancel"},
        {"focus lost while held",
         {Button(SDL_MOUSEBUTTONDOWN, 5, 5), Window(SDL_WINDOWEVENT_FOCUS_LOST),
          Button(SDL_MOUSEBUTTONUP, 5, 5)},
         "down cancel"},
        {"touch cut by focus loss",
         {Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), Window(SDL_WINDOWEVENT_FOCUS_LOST),
          Finger(SDL_FINGERUP, 4, 0.5f, 0.5f)},
         "down cancel"},
        {"window minimised",
         {Button(SDL_MOUSEBUTTONDOWN, 5, 5), Window(SDL_WINDOWEVENT_MINIMIZED)},
         "down cancel"},
        {"app sent to the background",
         {Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), Of(SDL_APP_WILLENTERBACKGROUND)},
         "down cancel"},
        {"focus lost with nothing held", {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, ""},
    };
    for (const Case& c : cases) {
        pointer = PointerTranslator();
        pointer.SetView({100, 200}, {200, 400});
        EXPECT_EQ(Feed(c.in), c.out) << c.what;
        EXPECT_FALSE(pointer.IsPressed()) << c.what;
    }
    // After a cancel the next press starts afresh.
    EXPECT_EQ(Feed({Button(SDL_MOUSEBUTTONDOWN, 5, 5), Button(SDL_MOUSEBUTTONUP, 5, 5)}), "down up");
}

TEST_F(Translator, EscapeIsBackAndClosingQuits) {
    // The two backs come from the first Escape and from SDLK_AC_BACK; the repeated Escape and the
    // space key yield nothing.
    EXPECT_EQ(Feed({Key(SDLK_ESCAPE), Key(SDLK_ESCAPE, 1), Key(SDLK_AC_BACK), Key(SDLK_SPACE), Of(SDL_QUIT)}),
              "back back quit");
}

}  // namespace
