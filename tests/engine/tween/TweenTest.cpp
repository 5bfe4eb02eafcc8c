// A manager driven by hand: timing, loops, callbacks, ids and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/tween/TweenManager.hpp"

using namespace Engine;

namespace {

// The manager stands alone without a runtime, so time passes solely when a test calls Run or
// Update.
struct Tweens : testing::Test {
    TweenManager tweens;
    // Gives both clocks the same step, so a tween moves alike on game or real time.
    void Run(int frames, float delta) {
        for (int i = 0; i < frames; ++i)
            tweens.Update(delta, delta);
    }
};

TEST_F(Tweens, DelayHoldsTheStartThenTheTweenRunsItsDuration) {
    float value = -1.0f;
    int completed = 0;
    // The large range makes small errors in the ease visible, and no ease is set, so the manager's
    // default applies.
    tweens.Float(0.0f, 1000.0f, 1.0f, [&](float x) { value = x; }).SetDelay(0.1f).OnComplete([&] {
        ++completed;
    });
    Run(1, 0.05f);
    EXPECT_EQ(value, -1.0f) << "nothing is set during the delay";
    Run(1, 0.05f);
    EXPECT_EQ(value, 0.0f) << "the start value shows as the delay runs out";
    // Half a second in, out-quad has covered 1 - 0.5 * 0.5 = 0.75 of the range.
    Run(5, 0.1f);
    EXPECT_NEAR(value, 750.0f, 1e-3f) << "halfway on the default out-quad ease";
    // At 0.9 s the remainder is 0.1 * 0.1 = 0.01, which gives 990. The tolerance allows for the
    // rounding of the 0.1 s steps, while the last frame must land on the end value exactly.
    Run(4, 0.1f);
    EXPECT_NEAR(value, 990.0f, 1e-2f);
    EXPECT_EQ(completed, 0);
    Run(1, 0.1f);
    EXPECT_EQ(value, 1000.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(Tweens, TheStartValueIsTakenWhenMadeOrWhenTheDelayRunsOut) {
    float now = 1.0f;
    float later = 1.0f;
    tweens.To<float>([&] { return now; }, [&](float x) { now = x; }, 3.0f, 1.0f).SetEase(Ease::Linear);
    tweens.To<float>([&] { return later; }, [&](float x) { later = x; }, 3.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    // Both values change after the tweens are made. The one without a delay keeps its start of 1
    // and gives 2 halfway to 3, where a fresh read would give 2.5. The delayed one reads its start
    // later and begins from 2.
    now = 2.0f;
    later = 2.0f;
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(now, 2.0f) << "halfway from 1";
    // The first half second was the delay of the second tween, so it is now halfway through its
    // own duration.
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(later, 2.5f) << "halfway from 2";
}

TEST_F(Tweens, DefaultEaseIsTakenWhenATweenIsMade) {
    float a = 0.0f;
    float b = 0.0f;
    EXPECT_EQ(tweens.GetDefaultEase(), Ease::OutQuad);
    tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { a = x; });
    // The first tween keeps the ease it was made with: halfway through, out-quad gives 0.75 and
    // linear gives 0.5.
    tweens.SetDefaultEase(Ease::Linear);
    tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { b = x; });
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(Tweens, GameTimeAndRealTimeAdvanceOnTheirOwnClock) {
    float game = 0.0f;
    float real = 0.0f;
    tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { game = x; }).SetEase(Ease::Linear);
    tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { real = x; }).SetEase(Ease::Linear).SetRealTime();
    // Game time is given 0 and then 0.1, real time 0.25 twice, so each tween shows the sum of its
    // own clock.
    tweens.Update(0.0f, 0.25f);
    tweens.Update(0.1f, 0.25f);
    EXPECT_FLOAT_EQ(game, 0.1f);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(Tweens, ValueKindsInterpolateEveryComponent) {
    glm::vec2 v2{0.0f};
    glm::vec4 colour{1.0f, 0.0f, 0.0f, 1.0f};
    tweens.To<glm::vec2>([&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, glm::vec2(2.0f, -4.0f), 1.0f)
        .SetEase(Ease::Linear);
    tweens.To<glm::vec4>([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(0.0f), 1.0f)
        .SetEase(Ease::Linear);
    // A quarter of the way, the vector has 0.25 of 2 and of -4, and the colour's red and alpha
    // have each fallen from 1 to 0.75.
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(v2.x, 0.5f);
    EXPECT_FLOAT_EQ(v2.y, -1.0f);
    EXPECT_FLOAT_EQ(colour.r, 0.75f);
    EXPECT_FLOAT_EQ(colour.a, 0.75f);
}

TEST_F(Tweens, LoopTypesPlayTheirLoops) {
    struct Case {
        LoopType type;
        float atHalf, atOneAndHalf, atEnd;
    };
    // Restart begins again at 0, so it reads 0.5 at 1.5 s. Yoyo is halfway back, also 0.5, and
    // ends at 0. Incremental adds each loop to the one before, so it reads 1.5 and ends at 2.
    const Case cases[] = {
        {LoopType::Restart, 0.5f, 0.5f, 1.0f},
        {LoopType::Yoyo, 0.5f, 0.5f, 0.0f},
        {LoopType::Incremental, 0.5f, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        float value = -1.0f;
        int steps = 0;
        int completed = 0;
        Tween t = tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; })
                      .SetEase(Ease::Linear)
                      .SetLoops(2, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] {
                          EXPECT_EQ(steps, 2) << "the last step completes before the tween";
                          ++completed;
                      });
        Run(1, 0.5f);
        EXPECT_FLOAT_EQ(value, c.atHalf);
        // The first of the two frames lands on the loop's end at 1 s and counts one step. The
        // second goes halfway into the next loop.
        Run(2, 0.5f);
        EXPECT_FLOAT_EQ(value, c.atOneAndHalf);
        EXPECT_EQ(steps, 1);
        Run(1, 0.5f);
        EXPECT_FLOAT_EQ(value, c.atEnd);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(Tweens, YoyoFlashReturnsToItsStartOnTheSameEase) {
    // A hit flash: alpha to 0.5 and back in two loops.
    float alpha = 1.0f;
    // The ease is left at the default so that the way back is tested on a curve, where playing
    // out-quad afresh from 0.5 would differ from mirroring it at most points.
    tweens.To<float>([&] { return alpha; }, [&](float a) { alpha = a; }, 0.5f, 0.25f)
        .SetLoops(2, LoopType::Yoyo);
    Run(1, 0.125f);
    const float out = alpha;
    EXPECT_FLOAT_EQ(out, 1.0f - 0.5f * 0.75f);
    // The two frames end the way out and then go halfway back, at 0.375 s in all.
    Run(2, 0.125f);
    EXPECT_FLOAT_EQ(alpha, out) << "the way back mirrors the way out";
    Run(1, 0.125f);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(Tweens, EndlessYoyoNeverCompletesNorDrifts) {
    float scale = 1.0f;
    int completed = 0;
    int steps = 0;
    Tween t = tweens.To<float>([&] { return scale; }, [&](float s) { scale = s; }, 2.0f, 1.0f)
                  .SetEase(Ease::InCirc)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completed; });
    // 160 frames of 0.125 s make 20 whole loops. An even number of loops ends at the start value,
    // and the 8 frames that follow make the 21st end at 2.
    Run(160, 0.125f);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(steps, 20);
    Run(8, 0.125f);
    EXPECT_EQ(scale, 2.0f);
    // 792 frames are 99 more loops, 120 in all. The exact comparison would show any error that
    // builds up from loop to loop.
    Run(792, 0.125f);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(steps, 120);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(Tweens, ATweenOfNoLengthCompletesAtOnceEvenWhenAskedToLoopForever) {
    float value = 0.0f;
    int completed = 0;
    // Loops without length use up no time, so looping forever would never get past the first
    // update. The tween goes to its end value and completes once.
    tweens.Float(0.0f, 1.0f, 0.0f, [&](float x) { value = x; }).SetLoops(-1).OnComplete([&] { ++completed; });
    Run(1, 0.1f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(Tweens, KillWithoutCompletingRunsNoCallbackAndLeavesTheValue) {
    float value = 0.0f;
    int updates = 0;
    int completed = 0;
    Tween t = tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; })
                  .SetEase(Ease::Linear)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completed; });
    Run(1, 0.25f);
    t.Kill();
    // Two seconds of frames would have finished the tween had it still been running. The value
    // stays where the last update left it.
    Run(8, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // A dead handle can still be asked for its duration and answers 0.
    EXPECT_EQ(t.Duration(), 0.0f);
}

TEST_F(Tweens, KillWithCompleteAndCompleteJumpToTheEnd) {
    float a = 0.0f;
    float b = 0.0f;
    int completed = 0;
    Tween once = tweens.Float(0.0f, 1.0f, 2.0f, [&](float x) { a = x; }).OnComplete([&] { ++completed; });
    // An endless tween completes at the end of the loop it is in.
    Tween endless =
        tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { b = x; }).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
            ++completed;
        });
    // At 1.5 s the first tween is still short of its 2 s, and the endless one is in its second
    // loop, on the way back to 0.
    Run(3, 0.5f);
    once.Kill(true);
    endless.Complete();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f) << "the second loop of a yoyo ends at the start";
    EXPECT_EQ(completed, 2);
    // The tween ended with Kill(true), so completing it again must not run the callback a second
    // time.
    once.Complete();
    EXPECT_EQ(completed, 2);
}

TEST_F(Tweens, StaleHandlesNeverReachTheTweenThatReusesTheirSlot) {
    float a = 0.0f;
    float b = 0.0f;
    Tween old = tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { a = x; });
    old.Kill();
    Tween fresh = tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { b = x; }).SetEase(Ease::Linear);
    old.Pause();
    // If any of these calls reached the new tween, it would show: a delay of 5 s would hold it at
    // 0, where 0.5 is expected after half a second.
    old.SetDelay(5.0f).SetLoops(3).OnComplete([] { FAIL() << "a dead handle's callback ran"; });
    old.Kill();
    old.Complete();
    EXPECT_FALSE(old == fresh);
    Run(1, 0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_FALSE(Tween().IsActive()) << "an empty handle is inert";
}

TEST_F(Tweens, PauseStopsTheClockAndPlayResumesIt) {
    float value = 0.0f;
    Tween t =
        tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; }).SetEase(Ease::Linear).SetDelay(0.25f);
    // The pause comes before the first update, so it has to hold the delay as well. Four frames
    // would otherwise finish the delay and most of the tween.
    t.Pause();
    Run(4, 0.25f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(value, 0.0f);
    t.Play();
    // The first frame uses up the 0.25 s delay, and the second moves the tween a quarter of the
    // way.
    Run(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(Tweens, KillByIdEndsOnlyTheMatchingTweens) {
    int dummy = 0;
    const void* owner = &dummy;
    int completed = 0;
    // Takes the id by value so that one helper accepts numbers, text, pointers and the empty id.
    auto make = [&](TweenId id) {
        return tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).SetId(std::move(id)).OnComplete([&] {
            ++completed;
        });
    };
    make(7);
    make(7);
    make("counter");
    // A pointer works as an id by its address, which sets it apart from the numbers and the text.
    Tween byOwner = make(owner);
    Tween plain = make({});
    EXPECT_EQ(tweens.Kill(7), 2);
    EXPECT_EQ(tweens.Kill(std::string("counter")), 1);
    EXPECT_EQ(tweens.Kill(8), 0);
    EXPECT_EQ(tweens.Kill(TweenId()), 0) << "the empty id names no tween";
    EXPECT_EQ(completed, 0);
    // With true as the second argument, the killed tween also completes, unlike the kills above,
    // which leave the count at 0.
    EXPECT_EQ(tweens.Kill(owner, true), 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(byOwner.IsActive());
    EXPECT_TRUE(plain.IsActive());
    // One tween is left, the one with the empty id, which Kill by id could not reach.
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(Tweens, CallbacksMayKillTheirOwnAndOtherTweens) {
    int selfUpdates = 0;
    int victimUpdates = 0;
    int completed = 0;
    // The handle is declared first and assigned afterwards so that the callback, which holds it by
    // reference, finds the finished handle when it runs.
    Tween self;
    self = tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] {
        ++selfUpdates;
        self.Kill();
    });
    self.OnComplete([&] { ++completed; });

    Tween victim = tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] { ++victimUpdates; });
    Tween killer = tweens.Float(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] {
        ++completed;
        victim.Kill();
        tweens.Kill("looper");
    });
    // Made after the killer, so it updates after it in the same frame.
    Tween late = tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] { ++victimUpdates; });
    late.SetId("looper");

    int steps = 0;
    // Each loop lasts exactly one frame of this test. The step callback ends its own endless tween
    // by id, so there is no second step.
    Tween stepper = tweens.Float(0.0f, 1.0f, 0.25f, [](float) {}).SetLoops(-1).SetId(42);
    stepper.OnStepComplete([&] {
        ++steps;
        tweens.Kill(42);
    });

    // In this frame victim and late update once each. In the next one victim updates before the
    // killer completes, and late, which comes after it, is gone before its turn, which gives 3.
    Run(1, 0.25f);
    EXPECT_EQ(victimUpdates, 2);
    Run(3, 0.25f);
    EXPECT_EQ(selfUpdates, 1);
    EXPECT_EQ(victimUpdates, 3) << "both ran once more before the killer completed";
    // The killer is the one that completed. The first tween ended itself on its first update,
    // before it could.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_FALSE(late.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(Tweens, CallbacksMayCompleteKillAndReplaceThemselves) {
    int completed = 0;
    int updates = 0;
    Tween t;
    // Completing from within an update runs OnComplete at once, and that callback tries to kill
    // and complete the same tween again. The count of one shows that these inner calls do not
    // start another completion.
    t = tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] {
        ++updates;
        t.Complete();
    });
    t.OnComplete([&] {
        ++completed;
        t.Kill();
        t.Complete();
    });
    Run(1, 0.25f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());

    std::vector<std::string> calls;
    Tween r;
    r = tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] {
        calls.push_back("first");
        // Replaces the callback while that same callback is running. The new one takes over from
        // the next update and does not run in this one.
        r.OnUpdate([&] { calls.push_back("second"); });
    });
    Run(2, 0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Tweens, ATweenMadeInACallbackStartsInTheNextUpdate) {
    float value = 0.0f;
    Tween second;
    tweens.Float(0.0f, 1.0f, 0.5f, [&](float x) { value = x; }).SetEase(Ease::Linear).OnComplete([&] {
        second = tweens.Float(1.0f, 3.0f, 0.5f, [&](float x) { value = x; }).SetEase(Ease::Linear);
    });
    // The second frame ends the first tween and makes the next one, which does not move yet, so
    // the value stays at 1.
    Run(2, 0.25f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(second.IsActive());
    // A quarter second into the second tween is half of its way from 1 to 3.
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(value, 2.0f);
    Run(1, 0.25f);
    EXPECT_EQ(value, 3.0f);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(Tweens, AFailingCallbackIsLoggedAndTheTweensGoOn) {
    LogCapture log;
    float value = 0.0f;
    // The setter throws on every update. The error must go to the log and not out of Update, so
    // that the tween made after it still gets its turn.
    tweens.Float(0.0f, 1.0f, 1.0f, [](float) { throw std::runtime_error("broken setter"); });
    tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; }).SetEase(Ease::Linear);
    Run(1, 0.5f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken setter"));
    EXPECT_FLOAT_EQ(value, 0.5f);
    // Throwing does not end the tween, so both are still active.
    EXPECT_EQ(tweens.ActiveCount(), 2);
}

TEST_F(Tweens, ATweenWithoutSetterIsRefused) {
    LogCapture log;
    Tween t = tweens.To<float>(
        nullptr, [](float) {}, 1.0f, 1.0f);
    // A refusal gives back an inactive handle and a warning rather than an exception.
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "needs a setter"));
}

TEST_F(Tweens, HandlesOutlivingTheirManagerAreInert) {
    // The handle lives outside the block, so it is still there once the manager is gone.
    Tween t;
    {
        TweenManager local;
        t = local.Float(0.0f, 1.0f, 1.0f, [](float) {});
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    // The setters still return something to chain on, so calling code need not check first whether
    // the tween is alive.
    t.SetLoops(2).OnComplete([] {});
}

}  // namespace
