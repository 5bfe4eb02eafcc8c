#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "game/ui/HoldTween.hpp"
#include "game/ui/MovingLeftRigtTween.hpp"
#include "game/ui/PulseTween.hpp"

namespace {

using Ostrel::UI::HoldTween;
using Ostrel::UI::MovingLeftRigtTween;
using Ostrel::UI::PulseTween;

struct Motion : testing::Test {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};
    Engine::GameObject* object = nullptr;

    Motion() {
        runtime.AddSceneToBuild("Empty", [](Engine::Runtime&, Engine::Scene&) {});
        runtime.LoadScene(0);
        platform.Step(runtime, 0.0);
        object = &runtime.CreateObject("Hand");
        object->SetActive(false);  // its fields are set before it starts, as a scene file does
    }
    // Frames of 1/8 s, so the loops' ends fall on frames exactly.
    void Run(double seconds) { platform.RunFor(runtime, seconds, 0.125); }
    float Scale() const { return object->GetTransform().GetLocalScale().x; }
    glm::vec3 Position() const { return object->GetTransform().GetLocalPosition(); }
};

TEST_F(Motion, HoldShrinksForItsDurationAndSnapsBackEveryHold) {
    object->AddComponent<HoldTween>();  // 0.5 of full size over 1 s, once a second
    object->SetActive(true);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Run(0.5);
    EXPECT_LT(Scale(), 1.0f);
    EXPECT_GT(Scale(), 0.5f);
    Run(0.5);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f) << "a new hold starts from full size";
    Run(0.875);
    EXPECT_NEAR(Scale(), 0.5f, 0.02f);
}

TEST_F(Motion, HoldWaitsItsHoldOnGameTime) {
    auto& hold = object->AddComponent<HoldTween>();
    hold.duration = 0.5f;
    hold.holdDuration = 2.0f;
    object->SetActive(true);
    runtime.GetTime().SetTimeScale(0.5f);
    Run(2.0);  // 1 s of game time: the shrink is over, the hold is not
    EXPECT_NEAR(Scale(), 0.5f, 1e-4f);
    Run(2.125);  // the next hold began from full size a moment ago
    EXPECT_GT(Scale(), 0.85f);
}

TEST_F(Motion, HoldStartsAgainFromFullSizeOnEveryEnable) {
    object->AddComponent<HoldTween>();
    object->SetActive(true);
    Run(0.75);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Run(0.125);  // the shrink left running from before (near half size by now) does not take over
    EXPECT_GT(Scale(), 0.85f);
}

// Switching the component off (its object stays on) stops the shrink under way and every later one.
TEST_F(Motion, HoldStopsWhenItsComponentIsDisabled) {
    auto& hold = object->AddComponent<HoldTween>();
    object->SetActive(true);
    Run(0.5);
    ASSERT_LT(Scale(), 1.0f);
    hold.SetEnabled(false);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    for (int i = 0; i < 24; ++i) {
        Run(0.125);
        EXPECT_FLOAT_EQ(Scale(), 1.0f) << "frame " << i;
    }
    hold.SetEnabled(true);
    Run(0.5);
    EXPECT_LT(Scale(), 1.0f);
}

TEST_F(Motion, PulseGrowsAndShrinksBackWithoutDrift) {
    object->AddComponent<PulseTween>();  // twice the size over 1 s, and back
    object->SetActive(true);
    Run(0.125);  // the frame it starts in
    Run(1.0);
    EXPECT_NEAR(Scale(), 2.0f, 1e-4f);
    Run(1.0);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
    Run(18.0);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

TEST_F(Motion, LeftRightMovesInWholeUnitsBetweenItsStartAndItsEnd) {
    object->GetTransform().SetLocalPosition({2.0f, 0.0f, 0.0f});
    auto& move = object->AddComponent<MovingLeftRigtTween>();
    move.endValue = {12.0f, 0.0f, 0.0f};
    move.duration = 1.0f;
    object->SetActive(true);
    Run(0.125);  // the frame it starts in
    for (int frame = 0; frame < 16; ++frame) {
        Run(0.125);
        const float x = Position().x;
        EXPECT_EQ(x, std::round(x)) << "frame " << frame;
        EXPECT_GE(x, 2.0f);
        EXPECT_LE(x, 12.0f);
        if (frame == 7) {
            EXPECT_EQ(x, 12.0f);
        }
    }
    EXPECT_EQ(Position().x, 2.0f);
}

}  // namespace
