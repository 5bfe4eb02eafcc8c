#include <gtest/gtest.h>

#include "engine/tween/Ease.hpp"

using Engine::Ease;
using Engine::EaseShape;
using Engine::EvaluateEase;

namespace {

struct EasePoint {
    Ease ease;
    float half;  // the value at 0.5 with the ease's default shape
};

const EasePoint Eases[] = {
    {Ease::Linear, 0.5f},         {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},      {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},     {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
    {Ease::InOutSine, 0.5f},      {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
    {Ease::InOutCirc, 0.5f},      {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
    {Ease::OutBounce, 0.765625f}, {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
    {Ease::Flash, 0.5f},
};

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    for (const EasePoint& p : Eases) {
        SCOPED_TRACE(static_cast<int>(p.ease));
        EXPECT_NEAR(EvaluateEase(p.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(p.ease, 0.5f), p.half, 1e-5f);
        EXPECT_NEAR(EvaluateEase(p.ease, 1.0f), 1.0f, 1e-6f);
        // Outside the loop the fraction is clamped.
        EXPECT_NEAR(EvaluateEase(p.ease, -0.5f), 0.0f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(p.ease, 1.5f), 1.0f, 1e-6f);
    }
}

TEST(Ease, FlashReachesTheEndOncePerFlashAndItsDecayRaisesTheFalls) {
    struct Case {
        EaseShape shape;
        float t;
        float value;
    };
    const Case cases[] = {
        // Three flashes, no decay: at the end at 0.2, 0.6 and 1; back at the start at 0.4 and 0.8.
        {{3.0f, 0.0f}, 0.2f, 1.0f},
        {{3.0f, 0.0f}, 0.4f, 0.0f},
        {{3.0f, 0.0f}, 0.6f, 1.0f},
        {{3.0f, 0.0f}, 0.8f, 0.0f},
        // Decay 1: each fall reaches only 1 - (1 - t) of the way back.
        {{3.0f, 1.0f}, 0.4f, 0.4f},
        {{3.0f, 1.0f}, 0.8f, 0.8f},
        // Two flashes: the end at 1/3 and 1, a fall at 2/3.
        {{2.0f, 0.0f}, 1.0f / 3.0f, 1.0f},
        {{2.0f, 2.0f}, 2.0f / 3.0f, 1.0f - 1.0f / 9.0f},
        // One flash without decay is a plain in-out sine.
        {{1.0f, 0.0f}, 0.25f, EvaluateEase(Ease::InOutSine, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.shape.overshoot << " flashes, decay " << c.shape.period << ", t " << c.t);
        EXPECT_NEAR(EvaluateEase(Ease::Flash, c.t, c.shape), c.value, 1e-5f);
    }
}

TEST(Ease, ShapesChangeBackAndElasticCurves) {
    // Back without overshoot is a cubic.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, {0.0f, 0.0f}), 0.125f, 1e-6f);
    // A larger elastic amplitude swings further past the end.
    const float plain = EvaluateEase(Ease::OutElastic, 0.1f);
    const float wide = EvaluateEase(Ease::OutElastic, 0.1f, {2.0f, 0.3f});
    EXPECT_GT(wide, plain);
    EXPECT_GT(plain, 1.0f);
}

}  // namespace
