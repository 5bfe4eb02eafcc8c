#include <gtest/gtest.h>

#include "engine/core/Input.hpp"

namespace {

using Engine::InputEvent;

// One press of the back key is acted on once: the first taker of the frame gets it, the rest of the
// frame's readers do not, and the next frame starts clean.
TEST(Input, ABackPressIsTakenOnceAFrame) {
    Engine::Input input;
    input.BeginFrame({{InputEvent::Kind::Back, {}}, {InputEvent::Kind::Back, {}}});
    EXPECT_TRUE(input.WasBackPressedThisFrame());
    EXPECT_TRUE(input.TakeBack());
    EXPECT_FALSE(input.TakeBack());
    EXPECT_TRUE(input.WasBackPressedThisFrame()) << "the raw state stays for whoever only looks";

    input.BeginFrame({});
    EXPECT_FALSE(input.TakeBack());
    input.BeginFrame({{InputEvent::Kind::PointerDown, {4.0f, 5.0f}}});
    EXPECT_FALSE(input.TakeBack());
    input.BeginFrame({{InputEvent::Kind::Back, {}}});
    EXPECT_TRUE(input.TakeBack());
}

}  // namespace
