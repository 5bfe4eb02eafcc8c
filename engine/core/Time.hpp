#pragma once

#include <cstdint>

namespace Engine {

// How many fixed steps a frame runs, and what is left over for the next frame.
struct FixedStepPlan {
    int steps = 0;
    double accumulator = 0.0;  // game seconds not yet stepped
};

// The one timing rule of the frame loop. `accumulator` is the game time not yet stepped, `scaledDelta`
// this frame's game time. At most `maxSteps` steps run; time beyond them is dropped, so a long frame
// slows the game for a moment instead of piling up ever more steps on the frames after it.
FixedStepPlan PlanFixedSteps(double accumulator, double scaledDelta, double fixedStep, int maxSteps);

// The clocks of the game. Game time is real time times the time scale; real time ignores the scale.
class Time {
public:
    // Game seconds of the current frame (the fixed step while fixed steps run).
    float DeltaTime() const { return static_cast<float>(_inFixedStep ? _fixedDeltaTime : _deltaTime); }
    // Real seconds of the current frame, not capped and not scaled.
    float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDeltaTime); }
    float FixedDeltaTime() const { return static_cast<float>(_fixedDeltaTime); }
    float TimeScale() const { return static_cast<float>(_timeScale); }
    // Game seconds since start (the fixed-step clock while fixed steps run).
    double GameTime() const { return _inFixedStep ? _fixedTime : _time; }
    double FixedTime() const { return _fixedTime; }
    // Real seconds since start, as the platform clock gives them.
    double RealTime() const { return _realTime; }
    std::uint64_t FrameCount() const { return _frameCount; }
    float MaximumDeltaTime() const { return static_cast<float>(_maximumDeltaTime); }
    int MaximumFixedStepsPerFrame() const { return _maxFixedSteps; }
    bool InFixedStep() const { return _inFixedStep; }

    // Negative scales count as 0.
    void SetTimeScale(float scale) { _timeScale = scale > 0.0f ? scale : 0.0; }
    void SetFixedDeltaTime(float seconds);
    void SetMaximumDeltaTime(float seconds);
    void SetMaximumFixedStepsPerFrame(int steps) { _maxFixedSteps = steps > 0 ? steps : 1; }

private:
    friend class Runtime;

    double _deltaTime = 0.0;
    double _unscaledDeltaTime = 0.0;
    double _timeScale = 1.0;
    double _fixedDeltaTime = 0.02;
    double _maximumDeltaTime = 1.0 / 3.0;
    int _maxFixedSteps = 8;
    double _time = 0.0;
    double _fixedTime = 0.0;
    double _accumulator = 0.0;
    double _realTime = 0.0;
    std::uint64_t _frameCount = 0;
    bool _inFixedStep = false;
};

}  // namespace Engine
