/*
 * Steps a headless runtime frame by frame and checks what runs in each frame, in what order, and
 * with which clock values. A shared journal of strings collects notes from component hooks, frame
 * hooks and routines, so order can be compared as one list. The first Step only starts the clock,
 * which is why tests call Step(0.0) before any step whose time matters. PlanFixedSteps is also
 * tested alone, as plain arithmetic.
 */
#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "engine/core/Time.hpp"

using namespace Engine;
using TestSupport::Recorder;
using TestSupport::World;

namespace {

class OrderProbe : public Recorder {
public:
    using Recorder::Recorder;

protected:
    // The base call comes first so that "p.Start" is noted. Both routines start here, inside frame
    // 1.
    void Start() override {
        Recorder::Start();
        StartRoutine(Frames());
        StartRoutine(EndOfFrames());
    }
    // The wait stands before the note, so a note marks a resumption and not the start. Started in
    // frame 1, it first notes in frame 2.
    Routine Frames() {
        while (true) {
            co_await NextFrame();
            Note("Routine");
        }
    }
    // Unlike Frames, this one resumes within the frame that started it, so frame 1 already ends
    // with "EndOfFrame".
    Routine EndOfFrames() {
        while (true) {
            co_await WaitForEndOfFrame();
            Note("EndOfFrame");
        }
    }
};

TEST(FrameLoop, HooksRunInTheDocumentedOrder) {
    World w;
    std::vector<std::string> journal;
    w.runtime.AddHook(FrameHook::AfterFixedStep, [&] { journal.push_back("physics"); });
    w.runtime.AddHook(FrameHook::AfterUpdate, [&] { journal.push_back("tweens"); });
    auto& o = w.runtime.CreateObject("probe");
    o.AddComponent<OrderProbe>(&journal, "p");
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first
    // frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));

    journal.clear();
    w.Step(0.0);  // the first frame only starts the clock
    w.Step(0.02);
    const std::vector<std::string> expected{
        // frame 1: no game time has passed yet
        "p.Start", "p.Update", "tweens", "p.LateUpdate", "p.EndOfFrame",
        // frame 2: one fixed step, then the routine waiting for the next frame
        "p.FixedUpdate", "physics", "p.Update", "tweens", "p.Routine", "p.LateUpdate", "p.EndOfFrame"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(w.platform.FramesDrawn(), 2);
}

// Time carried over plus the new delta is cut into whole steps, and what is left is carried on.
// For example 0.03 with a step of 0.02 gives one step and 0.01 left. A delta of 5.0 would need 250
// steps, but gets 8 and keeps nothing.
TEST(FrameLoop, FixedStepPlanTable) {
    struct Case {
        double acc, delta, step;
        int max;
        int steps;
        double left;
    };
    const Case cases[] = {
        {0.0, 0.1, 0.02, 8, 5, 0.0},      // float error must not drop a step
        {0.0, 0.03, 0.02, 8, 1, 0.01},    // remainder carried
        {0.01, 0.01, 0.02, 8, 1, 0.0},    // remainder completes a step
        {0.0, 0.0, 0.02, 8, 0, 0.0},      // time scale 0
        {0.0, 5.0, 0.02, 8, 8, 0.0},      // a long frame is capped and the rest dropped
        {0.0, 0.16, 0.02, 8, 8, 0.0},     // exactly the cap
        {0.0, -1.0, 0.02, 8, 0, 0.0},     // negative deltas count as none
        {0.0, 1.0, 0.0, 8, 0, 0.0},       // no step length: no steps
    };
    for (const Case& c : cases) {
        const FixedStepPlan p = PlanFixedSteps(c.acc, c.delta, c.step, c.max);
        EXPECT_EQ(p.steps, c.steps) << c.acc << " + " << c.delta;
        EXPECT_NEAR(p.accumulator, c.left, 1e-9) << c.acc << " + " << c.delta;
    }
}

TEST(FrameLoop, ClocksFollowTimeScaleAndCap) {
    World w;
    w.Step(0.0);
    w.runtime.GetTime().SetTimeScale(0.5f);
    w.Step(0.1);
    const Time& t = w.runtime.GetTime();
    // Half speed turns 0.1 real seconds into 0.05 game seconds, while the unscaled values keep the
    // full 0.1.
    EXPECT_FLOAT_EQ(t.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(t.UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(t.GameTime(), 0.05, 1e-9);
    EXPECT_NEAR(t.RealTime(), 0.1, 1e-9);

    w.runtime.GetTime().SetTimeScale(1.0f);
    w.Step(10.0);  // a hitch: game time moves by the cap only
    EXPECT_NEAR(t.DeltaTime(), t.MaximumDeltaTime(), 1e-6);
    // Real time is not capped: 0.1 from before plus 10.0.
    EXPECT_NEAR(t.RealTime(), 10.1, 1e-9);

    w.runtime.GetTime().SetTimeScale(-3.0f);
    // A negative scale is clamped to zero, so game time can stand still but not run backwards.
    EXPECT_EQ(t.TimeScale(), 0.0f);
}

TEST(FrameLoop, FixedUpdateSeesTheFixedStep) {
    World w;
    struct Probe : Component {
        std::vector<float> deltas;
        void FixedUpdate() override { deltas.push_back(GetRuntime().GetTime().DeltaTime()); }
    };
    auto& p = w.runtime.CreateObject("p").AddComponent<Probe>();
    w.Step(0.0);
    w.Step(0.05);
    // 0.05 holds two whole steps of 0.02. During FixedUpdate, DeltaTime gives the step length and
    // not the 0.05 of the frame.
    ASSERT_EQ(p.deltas.size(), 2u);
    EXPECT_FLOAT_EQ(p.deltas[0], 0.02f);
}

TEST(FrameLoop, UnusedHooksAreDroppedAndErrorsAreContained) {
    World w;
    struct Thrower : Component {
        int updates = 0;
        void Update() override {
            ++updates;
            throw std::runtime_error("boom");
        }
    };
    // Overrides nothing, so its Update is the engine's empty default. It sits between the thrower
    // and the recorder, which must still be updated in both frames.
    struct Quiet : Component {};
    auto& o = w.runtime.CreateObject("o");
    auto& t = o.AddComponent<Thrower>();
    o.AddComponent<Quiet>();
    std::vector<std::string> journal;
    o.AddComponent<Recorder>(&journal, "after");
    LogCapture log;
    w.Step(0.0);
    w.Step(0.02);
    EXPECT_EQ(t.updates, 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after.Update"), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST(FrameLoop, QuitNotifiesEveryLiveComponent) {
    World w;
    std::vector<std::string> journal;
    w.runtime.CreateObject("a").AddComponent<Recorder>(&journal, "a");
    bool quitting = false;
    w.runtime.ApplicationQuitting += [&] { quitting = true; };
    // Drops the notes made while the component was added, so only those caused by Quit remain.
    journal.clear();
    w.runtime.Quit();
    EXPECT_EQ(journal, std::vector<std::string>{"a.OnApplicationQuit"});
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(w.runtime.IsQuitting());
}

}  // namespace
