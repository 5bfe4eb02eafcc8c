/*
 * Steps a TweenManager by hand, with no runtime, to pin down how sequences lay tweens, pauses and
 * callbacks on one timeline. Each test builds a sequence, passes game and real time to Update, and
 * then checks values, callback order or active handles. The fixture's notice shares one opacity
 * value and one id between runs, so a new notice has to end the old one before it starts. The
 * later tests cover looping, nesting, a sequence killed from its own callback, and what a child
 * tween may no longer do once a sequence holds it. Time steps are binary fractions, which lets
 * many results be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/tween/TweenManager.hpp"

using namespace Engine;

namespace {

struct Sequences : testing::Test {
    TweenManager tweens;
    float opacity = 0.0f;
    int toastsDone = 0;

    // Reads its start through the getter instead of taking it as an argument, so the same helper
    // serves for fading in and out.
    Tween Fade(float to, float seconds) {
        return tweens.To<float>([this] { return opacity; }, [this](float o) { opacity = o; }, to, seconds)
            .SetEase(Ease::Linear);
    }
    // A notice: fade in, hold, fade out, on real time, under one id.
    Sequence ShowToast() {
        // The old notice must end first, or two sequences would write the same opacity. The reset
        // comes before the new fades so that the first one starts from 0.
        tweens.Kill("toast");
        opacity = 0.0f;
        Sequence s = tweens.CreateSequence();
        s.Append(Fade(1.0f, 0.25f)).AppendInterval(0.75f).Append(Fade(0.0f, 0.25f));
        s.SetRealTime().SetId("toast").OnComplete([this] { ++toastsDone; });
        return s;
    }
    // Game time stands still, so tweens left on the game clock do not move.
    void Real(float seconds) { tweens.Update(0.0f, seconds); }
};

TEST_F(Sequences, FadeInHoldFadeOutOnRealTime) {
    Sequence s = ShowToast();
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    EXPECT_EQ(tweens.ActiveCount(), 1) << "the fades run only inside the sequence";
    Real(0.125f);
    EXPECT_FLOAT_EQ(opacity, 0.5f);
    Real(0.125f);
    EXPECT_EQ(opacity, 1.0f);
    // This brings the sequence to 0.75 s, still inside the hold, which lasts from 0.25 s to 1 s.
    Real(0.5f);
    EXPECT_EQ(opacity, 1.0f) << "the fade out waits for its place";
    // At 1.125 s half of the fade out has passed. Opacity was 0 when that fade was made, so a
    // start value read then would give 0 here instead of 0.5.
    Real(0.375f);
    EXPECT_FLOAT_EQ(opacity, 0.5f) << "the fade out starts from the value at its own start";
    Real(0.125f);
    EXPECT_EQ(opacity, 0.0f);
    EXPECT_EQ(toastsDone, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, ANewNoticeCutsTheRunningOneOff) {
    Sequence first = ShowToast();
    Real(0.375f);
    EXPECT_EQ(opacity, 1.0f);
    Sequence second = ShowToast();
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(opacity, 0.0f);
    Real(0.125f);
    EXPECT_FLOAT_EQ(opacity, 0.5f);
    // The second notice is now at 1.125 s, halfway through its fade out. The first would have
    // finished by this time and raised the count to 2.
    Real(1.0f);
    EXPECT_GT(opacity, 0.0f);
    Real(0.125f);
    EXPECT_EQ(opacity, 0.0f);
    EXPECT_EQ(toastsDone, 1) << "only the second notice completed";
}

TEST_F(Sequences, CallbacksAndJoinedTweensRunInTimelineOrder) {
    std::vector<std::string> calls;
    // The text is copied into the returned callback, because the argument is gone by the time the
    // callback runs, while the list is shared by reference.
    auto note = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };
    Sequence s = tweens.CreateSequence();
    // Callbacks take no time. The timeline is start at 0, b ending at 0.25, a ending at 0.5 and
    // middle right after it, late at 0.75, and end at 1. Join places b beside a, and
    // InsertCallback takes an absolute time without making the sequence longer.
    s.AppendCallback(note("start"))
        .Append(tweens.Float(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete(note("a")))
        .Join(tweens.Float(0.0f, 1.0f, 0.25f, [](float) {}).OnComplete(note("b")))
        .AppendCallback(note("middle"))
        .AppendInterval(0.5f)
        .InsertCallback(0.75f, note("late"))
        .AppendCallback(note("end"));
    s.OnComplete(note("done"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    tweens.Update(0.125f, 0.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    tweens.Update(0.25f, 0.0f);
    tweens.Update(0.25f, 0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "b", "a", "middle"}));
    // One step from 0.625 to 1.125 passes three callbacks, which still run in time order, with the
    // sequence's own completion last.
    tweens.Update(0.5f, 0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "b", "a", "middle", "late", "end", "done"}));
}

TEST_F(Sequences, DelayAndInsertPlaceTweensOnTheTimeline) {
    float a = -1.0f;
    float b = -1.0f;
    Sequence s = tweens.CreateSequence();
    // The tween's own delay counts after its place: it moves from 0.75 to 1.25, the appended tween
    // follows from 1.25 to 1.5, and that is the whole duration.
    s.Insert(0.5f,
             tweens.Float(0.0f, 1.0f, 0.5f, [&](float x) { a = x; }).SetEase(Ease::Linear).SetDelay(0.25f))
        .Append(tweens.Float(0.0f, 1.0f, 0.25f, [&](float x) { b = x; }).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    tweens.Update(0.75f, 0.0f);
    EXPECT_EQ(a, -1.0f);
    tweens.Update(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, -1.0f);
    // At 1.375 s the first tween has ended, and the second is 0.125 s into its 0.25 s.
    tweens.Update(0.375f, 0.0f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(Sequences, LoopsRewindOrReverseTheContents) {
    struct Case {
        LoopType type;
        float afterOneAndQuarter, atEnd;
    };
    // At 1.25 s a restart is a quarter into its second pass, while a yoyo is a quarter of the way
    // back from 1.
    const Case cases[] = {{LoopType::Restart, 0.25f, 1.0f}, {LoopType::Yoyo, 0.75f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        float value = -1.0f;
        int begins = 0;
        int steps = 0;
        int completed = 0;
        Sequence s = tweens.CreateSequence();
        s.AppendCallback([&] { ++begins; })
            .Append(tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; }).SetEase(Ease::Linear))
            .SetLoops(2, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        tweens.Update(0.5f, 0.0f);
        EXPECT_FLOAT_EQ(value, 0.5f);
        // This step goes over the loop's end at 1 s, so the time left over has to carry into the
        // second loop.
        tweens.Update(0.75f, 0.0f);
        EXPECT_FLOAT_EQ(value, c.afterOneAndQuarter);
        EXPECT_EQ(steps, 1);
        tweens.Update(0.75f, 0.0f);
        EXPECT_EQ(value, c.atEnd);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completed, 1);
        // A restart passes the start again; a yoyo's way back runs no callbacks.
        EXPECT_EQ(begins, c.type == LoopType::Restart ? 2 : 1);
    }
}

TEST_F(Sequences, NestedSequencesPlayInTheirPlace) {
    float a = -1.0f;
    float b = -1.0f;
    Sequence inner = tweens.CreateSequence();
    inner.Append(tweens.Float(0.0f, 1.0f, 0.5f, [&](float x) { a = x; }).SetEase(Ease::Linear));
    Sequence outer = tweens.CreateSequence();
    // The inner sequence starts when the first tween ends at 0.5 s, so at 0.75 s its own tween is
    // halfway.
    outer.Append(tweens.Float(0.0f, 1.0f, 0.5f, [&](float x) { b = x; }).SetEase(Ease::Linear)).Append(inner);
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    tweens.Update(0.75f, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    tweens.Update(0.25f, 0.0f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(Sequences, ACallbackMayKillItsOwnSequence) {
    float value = -1.0f;
    int done = 0;
    Sequence s = tweens.CreateSequence();
    s.AppendInterval(0.25f)
        .AppendCallback([&] { s.Kill(); })
        .Append(tweens.Float(0.0f, 1.0f, 0.25f, [&](float x) { value = x; }))
        .OnComplete([&] { ++done; });
    tweens.Update(1.0f, 0.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(value, -1.0f);
    EXPECT_EQ(done, 0);
}

TEST_F(Sequences, TheSequenceOwnsItsChildren) {
    LogCapture log;
    int childCallbacks = 0;
    Tween child = tweens.Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] { ++childCallbacks; });
    Sequence s = tweens.CreateSequence();
    s.Append(child);
    // The child stays with its first sequence, and the second append gives just a warning.
    tweens.CreateSequence().Append(child);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already belongs to a sequence"));

    child.Kill();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "kill the sequence instead"));
    EXPECT_TRUE(child.IsActive());
    // Nothing here has an id, and an empty id matches nothing, so this ends no tween.
    EXPECT_EQ(tweens.Kill(TweenId(), false), 0);

    tweens.Update(0.25f, 0.0f);
    EXPECT_EQ(childCallbacks, 1);
    // The timeline is fixed once it has been updated. If the interval were accepted, the duration
    // would be 2.
    s.AppendInterval(1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already started"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);

    s.Kill();
    EXPECT_FALSE(child.IsActive());
    tweens.Update(0.25f, 0.0f);
    EXPECT_EQ(childCallbacks, 1);
}

}  // namespace
