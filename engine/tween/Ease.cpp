/*
 * Maps a clamped loop fraction to a progress value with closed formulas and keeps no state between
 * calls. EvaluateEase picks the formula; the longer curves sit in helpers that assume its clamp
 * has been applied. Back and elastic curves may leave the range 0 to 1 on the way, so a caller
 * must accept values beyond both ends.
 */
#include "engine/tween/Ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Four pieces of one parabola, each shifted so that it meets the next at exactly 1. The second is
// centred on 1.5 / d with its low point at 0.75; at t = 2 / d it gives 7.5625 * (0.5 / 2.75)^2 +
// 0.75 = 1. Changing one constant alone opens a jump.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitudes below 1 would not reach the end value; they are raised to 1.
float ElasticPhase(float& amplitude, float period) {
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    // Picks the shift s for which amplitude * sin(2 * Pi * s / period) is 1, which cancels the
    // constant 1 in the out curve at t = 0. Amplitude 2 gives period / 12.
    return period / (2.0f * Pi) * std::asin(1.0f / amplitude);
}

float Elastic(bool in, float t, EaseShape shape) {
    if (t <= 0.0f)
        return 0.0f;
    // The decaying factor never reaches zero: with amplitude 1 and period 0.3 the out formula
    // gives about 1.0005 at t = 1, so the ends are returned outright.
    if (t >= 1.0f)
        return 1.0f;
    const float period = shape.period > 0.0f ? shape.period : 0.3f;
    float amplitude = shape.overshoot;
    const float s = ElasticPhase(amplitude, period);
    if (in) {
        const float u = t - 1.0f;
        return -(amplitude * std::exp2(10.0f * u) * std::sin((u - s) * 2.0f * Pi / period));
    }
    return amplitude * std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * Pi / period) + 1.0f;
}

float Flash(float t, EaseShape shape) {
    const float flashes = std::max(1.0f, std::round(shape.overshoot));
    const float decay = std::max(0.0f, shape.period);
    // With 3 flashes the cosine is zero at t = 0.2, 0.6 and 1, where the result is 1. In between,
    // at t = 0.4, a decay of 1 lets it fall to 0.4.
    const float c = std::cos((2.0f * flashes - 1.0f) * Pi * t / 2.0f);
    return 1.0f - c * c * std::pow(1.0f - t, decay);
}

}  // namespace

EaseShape DefaultEaseShape(Ease ease) {
    switch (ease) {
        case Ease::InElastic:
        case Ease::OutElastic:
            return {1.0f, 0.3f};
        case Ease::Flash:
            return {3.0f, 0.0f};
        default:
            // With this overshoot InBack dips to about -0.1 near t = 0.42.
            return {1.70158f, 0.0f};
    }
}

float EvaluateEase(Ease ease, float t, const EaseShape& shape) {
    // The circular eases rely on this clamp, since a t beyond 1 would put a negative number under
    // their square roots.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f)
                return 4.0f * t * t * t;
            const float u = 2.0f - 2.0f * t;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * Pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.0f);
        case Ease::InOutSine:
            return (1.0f - std::cos(Pi * t)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f)
                return (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f;
            const float u = 2.0f - 2.0f * t;
            return (std::sqrt(1.0f - u * u) + 1.0f) / 2.0f;
        }
        case Ease::InBack: {
            const float s = shape.overshoot;
            return t * t * ((s + 1.0f) * t - s);
        }
        case Ease::OutBack: {
            const float s = shape.overshoot;
            const float u = t - 1.0f;
            return 1.0f + u * u * ((s + 1.0f) * u + s);
        }
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InElastic:
            return Elastic(true, t, shape);
        case Ease::OutElastic:
            return Elastic(false, t, shape);
        case Ease::Flash:
            return Flash(t, shape);
    }
    return t;
}

}  // namespace Engine
