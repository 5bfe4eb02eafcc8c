#include "engine/core/Time.hpp"

#include <cmath>

namespace Engine {

FixedStepPlan PlanFixedSteps(double accumulator, double scaledDelta, double fixedStep, int maxSteps) {
    FixedStepPlan plan;
    if (!(fixedStep > 0.0)) return plan;
    double acc = accumulator + (scaledDelta > 0.0 ? scaledDelta : 0.0);
    // A tolerance of a millionth of a step keeps 0.1 s at 0.02 s a step from giving 4 steps.
    const double tolerance = fixedStep * 1e-6;
    const double due = std::floor((acc + tolerance) / fixedStep);
    if (due > static_cast<double>(maxSteps)) {
        plan.steps = maxSteps;
        acc = 0.0;
    } else {
        plan.steps = static_cast<int>(due);
        acc -= plan.steps * fixedStep;
        if (acc < 0.0) acc = 0.0;
    }
    plan.accumulator = acc;
    return plan;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f) _fixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f) _maximumDeltaTime = seconds;
}

}  // namespace Engine
