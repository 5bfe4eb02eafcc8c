/*
 * Checks the text scripts that play input at set times: Parse turns lines into steps sorted by
 * time, TakeDue hands out those whose time has come, and a line that cannot be read yields no
 * script but an error naming it.
 */
#include <gtest/gtest.h>

#include "backends/desktop/InputScript.hpp"

using Backends::InputScript;
using Backends::ScriptedInput;
using K = ScriptedInput::Kind;

namespace {

TEST(InputScript, StepsComeInTimeOrderAndTapsExpand) {
    std::string error;
    const auto script = InputScript::Parse(
        "# a comment\n"
        "2.0 quit\n"
        "\n"
        "0.5 tap 0.5 0.25   # press and release\n"
        "1 down 0.1 0.9\n"
        "1.2 move 0.2 0.8\n"
        "1.5 up 0.2 0.8\n"
        "1.5 back\n",
        error);
    ASSERT_TRUE(script) << error;
    // The quit written first comes last, and the tap at 0.5 becomes a press and a release
    // kTapSeconds later at the same point. The two steps at 1.5 keep their written order.
    const std::vector<ScriptedInput> expected{
        {0.5, K::Down, {0.5f, 0.25f}}, {0.5 + InputScript::kTapSeconds, K::Up, {0.5f, 0.25f}},
        {1.0, K::Down, {0.1f, 0.9f}},  {1.2, K::Move, {0.2f, 0.8f}},
        {1.5, K::Up, {0.2f, 0.8f}},    {1.5, K::Back, {0.0f, 0.0f}},
        {2.0, K::Quit, {0.0f, 0.0f}}};
    EXPECT_EQ(script->Steps(), expected);
}

TEST(InputScript, TakesEachStepOnceWhenDue) {
    std::string error;
    auto script = InputScript::Parse("1 down 0.5 0.5\n2 up 0.5 0.5\n", error);
    ASSERT_TRUE(script);
    // A step is due at its exact time, and one already taken does not return: at 1.5 the press is
    // gone and the release still waits.
    EXPECT_TRUE(script->TakeDue(0.5).empty());
    EXPECT_EQ(script->TakeDue(1.0).size(), 1u);
    EXPECT_TRUE(script->TakeDue(1.5).empty());
    EXPECT_EQ(script->TakeDue(10.0).size(), 1u);
    EXPECT_TRUE(script->Finished());
}

TEST(InputScript, BadLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 down 0.5 0.5\nsoon quit\n", "line 2: expected a time"},
        {"-1 quit\n", "line 1: the time must be 0 or more"},
        {"1\n", "line 1: expected one of down"},
        {"1 jump\n", "line 1: unknown step \"jump\""},
        {"1 down 0.5\n", "line 1: expected x and y"},
        {"1 tap 0.5 0.5 0.5\n", "line 1: unexpected \"0.5\""},
        {"1 back now\n", "line 1: unexpected \"now\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
        // Lines count from 1, and only part of the message has to match.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

}  // namespace
