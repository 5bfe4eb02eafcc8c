#pragma once

namespace Engine {

// The shape of a tween's progress over one loop: maps the linear fraction of the loop (0 to 1) to the
// fraction of the way from the start value to the end value.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    OutBounce,
    InElastic,
    OutElastic,
    // Reaches the end value `overshoot` times (rounded, at least 1), falling back towards the start in
    // between; `period` >= 0 makes each fall shallower than the one before:
    //   f(t) = 1 - cos^2((2n - 1) * pi * t / 2) * (1 - t)^period,   n = flashes
    // With period 0 every flash falls all the way back to the start; f(1) is always 1.
    Flash,
};

// Parameters of the eases that take them: the overshoot of the back eases, the amplitude and period of
// the elastic eases, the flash count and decay of Flash. The defaults are chosen per ease.
struct EaseShape {
    float overshoot;
    float period;
};

EaseShape DefaultEaseShape(Ease ease);

// `t` is clamped to [0, 1]; every ease gives 0 at 0 and 1 at 1.
float EvaluateEase(Ease ease, float t, const EaseShape& shape);
inline float EvaluateEase(Ease ease, float t) {
    return EvaluateEase(ease, t, DefaultEaseShape(ease));
}

}  // namespace Engine
