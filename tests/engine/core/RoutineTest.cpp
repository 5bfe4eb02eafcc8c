/*
 * Checks how routines are started, resumed and ended, using small components whose coroutines
 * leave traces in public fields: wake times, a step counter or a log. A test starts a routine,
 * advances frames by hand with Step or RunFor and then compares the traces with what those frames
 * should have produced. The cases cover time scale, stopping by handle, disabling or destroying
 * the owner, nested waits and a thrown error.
 */
#include <gtest/gtest.h>

#include "TestSupport.hpp"

using namespace Engine;
using TestSupport::World;

namespace {

// Records the game and real clocks at which its waits end.
class Waiter : public Component {
public:
    std::vector<double> gameWakes, realWakes;
    int steps = 0;

    Routine WaitGame(float seconds) {
        co_await WaitForSeconds(seconds);
        // The game wait is stamped with the real clock too, so that the effect of the scale shows:
        // at scale 0.2 a wait of 1 s ends at 1 / 0.2 = 5 s.
        gameWakes.push_back(GetRuntime().GetTime().RealTime());
    }
    Routine WaitReal(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        realWakes.push_back(GetRuntime().GetTime().RealTime());
    }
    Routine Count() {
        while (true) {
            ++steps;
            co_await NextFrame();
        }
    }
};

struct ScaleCase {
    float scale;
    double gameWakeReal;  // real time at which a 1 s game-time wait ends; < 0: never
};

class RoutineTimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RoutineTimeScale, GameWaitsScaleRealWaitsDoNot) {
    World w;
    auto& waiter = w.runtime.CreateObject("w").AddComponent<Waiter>();
    w.Step(0.0);
    w.runtime.GetTime().SetTimeScale(GetParam().scale);
    waiter.StartRoutine(waiter.WaitGame(1.0f));
    waiter.StartRoutine(waiter.WaitReal(1.0f));
    // Six seconds outlast the slowest expected wait, 5 s at scale 0.2, so an empty gameWakes at
    // scale 0 is not just a run cut short.
    w.platform.RunFor(w.runtime, 6.0, 0.02);

    ASSERT_EQ(waiter.realWakes.size(), 1u);
    // A wait ends only when a frame runs, so it may be one step of 0.02 s off; the last 0.001
    // leaves room for rounding.
    EXPECT_NEAR(waiter.realWakes[0], 1.0, 0.021);
    if (GetParam().gameWakeReal < 0) {
        EXPECT_TRUE(waiter.gameWakes.empty());
    } else {
        ASSERT_EQ(waiter.gameWakes.size(), 1u);
        EXPECT_NEAR(waiter.gameWakes[0], GetParam().gameWakeReal, 0.021);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScale,
                         ::testing::Values(ScaleCase{0.0f, -1.0}, ScaleCase{0.2f, 5.0}, ScaleCase{1.0f, 1.0}));

TEST(Routine, RunsAtOnceToItsFirstWaitAndStopsByHandle) {
    World w;
    auto& waiter = w.runtime.CreateObject("w").AddComponent<Waiter>();
    const RoutineHandle h = waiter.StartRoutine(waiter.Count());
    // Count adds one before its first wait, so StartRoutine returns with 1 already counted; the
    // two frames below bring it to 3.
    EXPECT_EQ(waiter.steps, 1);
    w.Step(0.0);
    w.Step(0.02);
    EXPECT_EQ(waiter.steps, 3);
    EXPECT_TRUE(w.runtime.GetRoutines().IsRunning(h));
    waiter.StopRoutine(h);
    EXPECT_FALSE(w.runtime.GetRoutines().IsRunning(h));
    w.Step(0.02);
    EXPECT_EQ(waiter.steps, 3);
    waiter.StopRoutine(h);  // stopping an ended routine does nothing
}

TEST(Routine, EndsWhenItsObjectIsDisabledOrDestroyed) {
    World w;
    auto& o = w.runtime.CreateObject("window");
    auto& waiter = o.AddComponent<Waiter>();
    waiter.StartRoutine(waiter.WaitGame(0.1f));
    waiter.StartRoutine(waiter.Count());
    o.SetActive(false);
    EXPECT_EQ(w.runtime.GetRoutines().Count(), 0u);
    o.SetActive(true);  // a routine waiting on a hidden window never resumes
    // Runs well past the 0.1 s wait, so a routine that was merely paused by the hiding would have
    // recorded a wake by now.
    w.platform.RunFor(w.runtime, 0.5);
    EXPECT_TRUE(waiter.gameWakes.empty());

    LogCapture log;
    o.SetActive(false);
    // A refused start shows in two ways: the returned handle tests false, and a warning is logged.
    EXPECT_FALSE(waiter.StartRoutine(waiter.Count()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));

    o.SetActive(true);
    waiter.StartRoutine(waiter.Count());
    w.runtime.Destroy(o);
    EXPECT_EQ(w.runtime.GetRoutines().Count(), 0u);
}

TEST(Routine, ConditionsChildrenAndSelfStop) {
    World w;
    struct Flow : Component {
        bool flag = false;
        std::vector<std::string> log;
        RoutineHandle self;
        Routine Child() {
            log.push_back("child start");
            co_await NextFrame();
            log.push_back("child end");
        }
        Routine Parent() {
            co_await WaitUntil([this] { return flag; });
            log.push_back("flag");
            co_await Child();
            log.push_back("after child");
            GetGameObject().SetActive(false);  // ends this very routine at its next wait
            co_await NextFrame();
            log.push_back("never");
        }
    };
    auto& f = w.runtime.CreateObject("f").AddComponent<Flow>();
    f.self = f.StartRoutine(f.Parent());
    w.Step(0.0);
    // Two frames pass with the flag still down, so Parent must stay in its WaitUntil and log
    // nothing.
    w.Step(0.02);
    EXPECT_TRUE(f.log.empty());
    f.flag = true;
    w.platform.RunFor(w.runtime, 0.1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"flag", "child start", "child end", "after child"}));
    EXPECT_FALSE(w.runtime.GetRoutines().IsRunning(f.self));
}

TEST(Routine, AnErrorEndsOnlyThatRoutine) {
    World w;
    struct Faulty : Component {
        Routine Fail() {
            co_await NextFrame();
            throw std::runtime_error("broken routine");
        }
    };
    auto& f = w.runtime.CreateObject("f").AddComponent<Faulty>();
    LogCapture log;
    // Fail waits once before it throws, so the error surfaces inside a later Step, which has to
    // log it and return normally.
    f.StartRoutine(f.Fail());
    w.Step(0.0);
    w.Step(0.02);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken routine"));
    EXPECT_EQ(w.runtime.GetRoutines().Count(), 0u);
}

}  // namespace
