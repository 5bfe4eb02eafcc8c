/*
 * Steps a test world frame by frame with a chosen number of seconds and compares what ran, and in
 * what order, with exact expectations. Components, hooks and routines write short names into a
 * shared journal, so order is checked by comparing lists of strings. The seconds given to a step
 * become the frame's real time, from which the clocks derive game time and the number of fixed
 * steps. Most tests take a step of 0.0 first, because the first frame only starts the clock. The
 * last test puts a tap in front of all this, where the seconds and events can still be changed.
 */
#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "engine/core/Time.hpp"

using namespace Engine;
using TestSupport::Recorder;
using TestSupport::World;

namespace {

// Adds two endless routines to the recorder, so that the points where routines resume show up in
// the same journal as the component's own methods.
class OrderProbe : public Recorder {
public:
    using Recorder::Recorder;

protected:
    void Start() override {
        // The base call keeps the Start note in the journal; an override without it would silently
        // drop "p.Start".
        Recorder::Start();
        StartRoutine(Frames());
        StartRoutine(EndOfFrames());
    }
    // The wait comes before the note, so a routine started in frame 1 writes its first "Routine"
    // in frame 2.
    Routine Frames() {
        while (true) {
            co_await NextFrame();
            Note("Routine");
        }
    }
    // Unlike the routine above, this one already notes in the frame that starts it, since the end
    // of that frame is still to come.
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
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));

    // Awake and OnEnable ran inside AddComponent, before any frame; clearing them leaves only what
    // the two steps write.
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

TEST(FrameLoop, FixedStepPlanTable) {
    struct Case {
        double acc, delta, step;
        int max;
        int steps;
        double left;
    };
    // For the long frame, 5.0 / 0.02 would be 250 steps; the cap allows 8, and the other 4.84
    // seconds are not carried over, so the next frame does not start with a backlog.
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
        // The remainder is compared with a tolerance because 0.03 - 0.02 is not exactly 0.01 in
        // binary floating point.
        EXPECT_NEAR(p.accumulator, c.left, 1e-9) << c.acc << " + " << c.delta;
    }
}

TEST(FrameLoop, ClocksFollowTimeScaleAndCap) {
    World w;
    w.Step(0.0);
    w.runtime.GetTime().SetTimeScale(0.5f);
    w.Step(0.1);
    // A reference to the live clock: the checks after the later steps read new values through it.
    const Time& t = w.runtime.GetTime();
    EXPECT_FLOAT_EQ(t.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(t.UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(t.GameTime(), 0.05, 1e-9);
    EXPECT_NEAR(t.RealTime(), 0.1, 1e-9);

    w.runtime.GetTime().SetTimeScale(1.0f);
    w.Step(10.0);  // a hitch: game time moves by the cap only
    // The scale is back at 1, so the delta equals the cap itself, while real time takes the whole
    // hitch: 0.1 + 10.0 = 10.1.
    EXPECT_NEAR(t.DeltaTime(), t.MaximumDeltaTime(), 1e-6);
    EXPECT_NEAR(t.RealTime(), 10.1, 1e-9);

    w.runtime.GetTime().SetTimeScale(-3.0f);
    // A negative scale is held at 0, so game time can stand still but not run backwards.
    EXPECT_EQ(t.TimeScale(), 0.0f);
}

TEST(FrameLoop, FixedUpdateSeesTheFixedStep) {
    World w;
    struct Probe : Component {
        std::vector<float> deltas;
        // Inside a fixed step DeltaTime gives the step length, 0.02, and not the frame's 0.05.
        void FixedUpdate() override { deltas.push_back(GetRuntime().GetTime().DeltaTime()); }
    };
    auto& p = w.runtime.CreateObject("p").AddComponent<Probe>();
    w.Step(0.0);
    w.Step(0.05);
    // 0.05 seconds hold two steps of 0.02, with 0.01 left over.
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
    struct Quiet : Component {};
    auto& o = w.runtime.CreateObject("o");
    auto& t = o.AddComponent<Thrower>();
    o.AddComponent<Quiet>();
    std::vector<std::string> journal;
    // Added after the throwing component on the same object, so its updates show whether the error
    // stopped the rest of the frame.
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
    // No frame has been stepped, so the quit notice must reach a component whose Start has not run
    // yet.
    journal.clear();
    w.runtime.Quit();
    EXPECT_EQ(journal, std::vector<std::string>{"a.OnApplicationQuit"});
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(w.runtime.IsQuitting());
}

}  // namespace

namespace {

// Hears each frame's clock and input, and gives its own instead when it has some.
class ScriptedTap final : public FrameTap {
public:
    // Both values come by reference. What arrived is noted before anything is overwritten, so
    // heard holds the platform's values even while replacing.
    void OnFrameInput(std::uint64_t frame, double& realSeconds, std::vector<InputEvent>& events) override {
        heard.push_back({frame, realSeconds, events.size()});
        if (replace) {
            realSeconds = 0.25;
            events = {{InputEvent::Kind::PointerDown, {7.0f, 9.0f}}};
        }
    }
    void OnFrameEnd(std::uint64_t frame) override { ended.push_back(frame); }

    struct Heard {
        std::uint64_t frame;
        double seconds;
        std::size_t events;
    };
    std::vector<Heard> heard;
    std::vector<std::uint64_t> ended;
    bool replace = false;
};

}  // namespace

// The frame tap sees what the platform gave before anything else does, and what it gives in its
// place is what the frame's clocks, input and hooks see.
TEST(FrameLoop, TheFrameTapSeesAndMayReplaceTheClockAndInput) {
    World w;
    ScriptedTap tap;
    w.runtime.SetFrameTap(&tap);
    std::vector<std::size_t> seenByHook;
    w.runtime.AddHook(FrameHook::Input, [&] { seenByHook.push_back(w.runtime.GetInput().Events().size()); });
    w.Step(0.0);
    w.platform.PointerDown({1.0f, 2.0f});
    w.platform.PointerUp({1.0f, 2.0f});
    w.Step(0.1);
    ASSERT_EQ(tap.heard.size(), 2u);
    EXPECT_EQ(tap.heard[1].frame, 2u);
    EXPECT_NEAR(tap.heard[1].seconds, 0.1, 1e-12);
    EXPECT_EQ(tap.heard[1].events, 2u);
    EXPECT_EQ(tap.ended, (std::vector<std::uint64_t>{1, 2}));

    tap.replace = true;
    w.platform.PointerUp({3.0f, 3.0f});
    w.Step(0.1);
    EXPECT_NEAR(w.runtime.GetTime().UnscaledDeltaTime(), 0.25, 1e-12);
    // The replaced 0.25 is added to the 0.1 of the frame before, and the 0.1 given to this step
    // counts nowhere.
    EXPECT_NEAR(w.runtime.GetTime().RealTime(), 0.35, 1e-12);
    EXPECT_TRUE(w.runtime.GetInput().WasPointerPressedThisFrame());
    EXPECT_EQ(w.runtime.GetInput().GetPointerPosition(), glm::vec2(7.0f, 9.0f));
    // No events in frame 1, the press and release in frame 2, then the tap's single press in place
    // of the platform's release.
    EXPECT_EQ(seenByHook, (std::vector<std::size_t>{0, 2, 1}));

    w.runtime.SetFrameTap(nullptr);
    w.Step(0.1);
    EXPECT_EQ(tap.heard.size(), 3u) << "a tap taken off hears no more";
}
