/*
 * Feeds mouse and touch calls in CSS pixels to the pointer and checks the input events it appends
 * to the caller's list. One press is followed at a time, by the main mouse button or by one
 * finger, and whatever else arrives meanwhile adds no event. The view has to be set first, since
 * it gives both the scale for positions and the edges of the canvas.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/web/WebPointer.hpp"

using Backends::WebPointer;
using Kind = Engine::InputEvent::Kind;

namespace {

// Drops the positions so that a whole sequence of events can be compared at once, which also
// catches extra or missing ones.
std::vector<Kind> Kinds(const std::vector<Engine::InputEvent>& events) {
    std::vector<Kind> kinds;
    for (const auto& e : events)
        kinds.push_back(e.kind);
    return kinds;
}

// A canvas of 360 x 640 CSS pixels on a screen of pixel ratio 3.
WebPointer PhoneCanvas() {
    WebPointer p;
    p.SetView({360.0f, 640.0f}, {1080, 1920});
    return p;
}

// CSS pixels from the top left land at the centre of their drawing-buffer pixels from the bottom left,
// as the desktop's window points do.
TEST(WebPointer, CssPixelsBecomeBufferPixelsFromTheBottomLeft) {
    struct Case {
        glm::vec2 css;
        glm::ivec2 buffer;
        glm::vec2 cssPoint;
        glm::vec2 expected;
    };
    // Half a CSS pixel is added before scaling, and y is flipped. For (180, 320) at ratio 3, x is
    // 180.5 * 3 = 541.5 and y is 1920 - 320.5 * 3 = 958.5. A canvas of no size still gives a
    // finite point.
    const Case cases[] = {
        {{540, 960}, {540, 960}, {0, 0}, {0.5f, 959.5f}},          // ratio 1: the top left pixel
        {{540, 960}, {540, 960}, {539, 959}, {539.5f, 0.5f}},      // the bottom right one
        {{360, 640}, {1080, 1920}, {0, 0}, {1.5f, 1918.5f}},       // ratio 3
        {{360, 640}, {1080, 1920}, {180, 320}, {541.5f, 958.5f}},  // the middle
        {{400, 300}, {800, 600}, {100, 50}, {201.0f, 499.0f}},     // ratio 2, landscape
        {{0, 0}, {0, 0}, {0, 0}, {0.5f, 0.5f}},                    // a canvas laid out at no size
    };
    for (const Case& c : cases) {
        WebPointer p;
        p.SetView(c.css, c.buffer);
        const glm::vec2 at = p.FromCss(c.cssPoint);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.css.x << "x" << c.css.y << " at " << c.cssPoint.x;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.css.x << "x" << c.css.y << " at " << c.cssPoint.y;
    }
}

TEST(WebPointer, TheFirstTouchIsThePointerAndOtherFingersAreIgnored) {
    WebPointer p = PhoneCanvas();
    std::vector<Engine::InputEvent> out;
    // Finger 7 holds the pointer until its own lift. The three calls for finger 8 add nothing, so
    // six calls leave three events.
    p.TouchStart(7, {10, 20}, out);
    p.TouchStart(8, {300, 600}, out);  // a second finger
    p.TouchMove(8, {200, 500}, out);
    p.TouchMove(7, {12, 22}, out);
    p.TouchEnd(8, {200, 500}, out);
    EXPECT_TRUE(p.IsPressed()) << "the second finger's lift does not lift the pointer";
    p.TouchEnd(7, {12, 22}, out);
    EXPECT_FALSE(p.IsPressed());
    EXPECT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}));
    EXPECT_EQ(out[0].position, p.FromCss({10, 20}));
    EXPECT_EQ(out[2].position, p.FromCss({12, 22}));

    // A finger still down when the first one lifted does not become the pointer; a new touch does.
    out.clear();
    p.TouchStart(9, {50, 50}, out);
    // Finger 10 lands while 9 is held and stays ignored for its whole life, even for the move and
    // lift that come after 9 has gone.
    p.TouchStart(10, {60, 60}, out);
    p.TouchEnd(9, {50, 50}, out);
    p.TouchMove(10, {70, 70}, out);
    p.TouchEnd(10, {70, 70}, out);
    EXPECT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerUp}));
}

TEST(WebPointer, MouseAndTouchDoNotMixWhileOneIsDown) {
    WebPointer p = PhoneCanvas();
    std::vector<Engine::InputEvent> out;
    // Whichever comes down first owns the press. The touch's end must not release the mouse, or
    // the move and release after it would be lost.
    p.MouseDown(0, {10, 10}, out);
    p.TouchStart(1, {20, 20}, out);
    p.TouchEnd(1, {20, 20}, out);
    p.MouseMove({15, 15}, out);
    p.MouseUp(0, {15, 15}, out);
    EXPECT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}));

    out.clear();
    p.TouchStart(1, {20, 20}, out);
    p.MouseDown(0, {10, 10}, out);
    p.MouseUp(0, {10, 10}, out);
    p.TouchEnd(1, {20, 20}, out);
    EXPECT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerUp}));
}

TEST(WebPointer, OnlyTheMainMouseButtonPresses) {
    WebPointer p = PhoneCanvas();
    std::vector<Engine::InputEvent> out;
    // The first argument is the button number, and only 0 starts a press.
    p.MouseDown(2, {10, 10}, out);  // the right button
    p.MouseDown(1, {10, 10}, out);  // the wheel
    p.MouseMove({20, 20}, out);     // hovering moves nothing
    EXPECT_TRUE(out.empty());
    p.MouseDown(0, {10, 10}, out);
    // A press ends only with the button that began it, so this release adds no event.
    p.MouseUp(2, {10, 10}, out);
    EXPECT_TRUE(p.IsPressed()) << "another button's release";
    p.MouseUp(0, {10, 10}, out);
    EXPECT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerUp}));
}

// The tool never stays lowered: every way a press can end without its own release lifts it without a
// click.
TEST(WebPointer, APressThatEndsElsewhereIsCancelled) {
    // Each case pairs a way to press with a way to end it. The lambdas capture nothing, which lets
    // them convert to these plain function pointers.
    struct Case {
        const char* name;
        void (*press)(WebPointer&, std::vector<Engine::InputEvent>&);
        void (*end)(WebPointer&, std::vector<Engine::InputEvent>&);
        Kind expected;
    };
    const auto mouse = [](WebPointer& p, std::vector<Engine::InputEvent>& out) {
        p.MouseDown(0, {100, 100}, out);
    };
    const auto touch = [](WebPointer& p, std::vector<Engine::InputEvent>& out) {
        p.TouchStart(4, {100, 100}, out);
    };
    const Case cases[] = {
        {"mouse released left of the canvas", mouse,
         [](WebPointer& p, std::vector<Engine::InputEvent>& out) {
             p.MouseUp(0, {-5, 100}, out);
         },
         Kind::PointerCancel},
        {"mouse released below the canvas", mouse,
         [](WebPointer& p, std::vector<Engine::InputEvent>& out) {
             // The canvas is 640 high, so its rows run from 0 to 639 and y = 640 is the first one
             // outside. The next case releases on the last pixel inside, (359, 639), and counts as
             // a normal release.
             p.MouseUp(0, {100, 640}, out);
         },
         Kind::PointerCancel},
        {"mouse released on the canvas", mouse,
         [](WebPointer& p, std::vector<Engine::InputEvent>& out) {
             p.MouseUp(0, {359, 639}, out);
         },
         Kind::PointerUp},
        {"mouse, window blurred", mouse,
         [](WebPointer& p, std::vector<Engine::InputEvent>& out) { p.LetGo(out); }, Kind::PointerCancel},
        {"touch cancelled by the browser", touch,
         [](WebPointer& p, std::vector<Engine::InputEvent>& out) { p.TouchCancel(4, out); },
         Kind::PointerCancel},
        {"touch, tab hidden", touch,
         [](WebPointer& p, std::vector<Engine::InputEvent>& out) { p.LetGo(out); }, Kind::PointerCancel},
    };
    for (const Case& c : cases) {
        WebPointer p = PhoneCanvas();
        std::vector<Engine::InputEvent> out;
        c.press(p, out);
        c.end(p, out);
        // Checked before out[1] is read: one event for the press and exactly one for its end.
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[1].kind, c.expected) << c.name;
        EXPECT_FALSE(p.IsPressed()) << c.name;
        out.clear();
        // Letting go a second time must add nothing, so a blur that follows a finished press sends
        // no stray cancel.
        p.LetGo(out);
        EXPECT_TRUE(out.empty()) << c.name << ": nothing is held, nothing is let go";
    }
}

TEST(WebPointer, ATouchLeavingTheCanvasStaysOnItsEdge) {
    WebPointer p = PhoneCanvas();
    std::vector<Engine::InputEvent> out;
    p.TouchStart(1, {100, 100}, out);
    // Each axis is clamped on its own to the last pixel: (-40, 900) becomes (0, 639) and (400, -3)
    // becomes (359, 0). Unlike a mouse released outside, the lift still counts as a release.
    p.TouchMove(1, {-40, 900}, out);
    p.TouchEnd(1, {400, -3}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].position, p.FromCss({0, 639}));
    EXPECT_EQ(out[2].position, p.FromCss({359, 0}));
    EXPECT_EQ(out[2].kind, Kind::PointerUp) << "a lifted finger is a release, wherever it is";
}

TEST(WebPointer, TheBackKeyComesWhereThePointerLastWas) {
    WebPointer p = PhoneCanvas();
    std::vector<Engine::InputEvent> out;
    p.TouchStart(1, {30, 40}, out);
    p.TouchEnd(1, {30, 40}, out);
    // The back event takes no position from the caller, so it reuses the one from the last touch,
    // here (30, 40), and it does not count as a press.
    p.Back(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].kind, Kind::Back);
    EXPECT_EQ(out[2].position, p.FromCss({30, 40}));
    EXPECT_FALSE(p.IsPressed());
}

}  // namespace
