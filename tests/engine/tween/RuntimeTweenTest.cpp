// Tweens driven by a runtime's frames: clocks, time scale, transforms and destroyed objects.
#include <gtest/gtest.h>

#include <functional>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"

using namespace Engine;

namespace {

// The members are built in the order they stand: the runtime takes the platform by reference, and
// the tweens reference comes from the runtime, so this order must stay.
struct RuntimeTweens : testing::Test {
    Backends::HeadlessPlatform platform;
    Runtime runtime{platform};
    TweenManager& tweens = TweenManager::Of(runtime);

    RuntimeTweens() { platform.Step(runtime, 0.0); }  // starts the clock
    // The default frame of 0.125 s is exact in binary, so whole numbers of frames add up without
    // rounding and tests may compare values exactly.
    void Run(double seconds, double frame = 0.125) { platform.RunFor(runtime, seconds, frame); }
};

// Runs `work` once, in its object's next Update.
struct OnNextUpdate : Component {
    std::function<void()> work;
    void Update() override {
        // The exchange empties the member before the call, so the work cannot run twice, even if
        // it throws, and it may put new work in its place for a later Update.
        if (auto w = std::exchange(work, nullptr))
            w();
    }
};

TEST_F(RuntimeTweens, OneManagerPerRuntime) {
    EXPECT_EQ(&TweenManager::Of(runtime), &tweens);
    Backends::HeadlessPlatform otherPlatform;
    Runtime other(otherPlatform);
    EXPECT_NE(&TweenManager::Of(other), &tweens);
}

// Two equal linear tweens differ in their clock alone, so any gap between them comes from the time
// scale. At scale 0.2, half a second of frames moves the game tween to 0.1 and the real one to
// 0.5.
TEST_F(RuntimeTweens, GameTimeFollowsTheTimeScaleAndRealTimeIgnoresIt) {
    for (const float scale : {0.0f, 0.2f, 1.0f}) {
        SCOPED_TRACE(scale);
        float game = -1.0f;
        float real = -1.0f;
        int realDone = 0;
        tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { game = x; }).SetEase(Ease::Linear);
        tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { real = x; })
            .SetEase(Ease::Linear)
            .SetRealTime()
            .OnComplete([&] { ++realDone; });
        runtime.GetTime().SetTimeScale(scale);
        Run(0.5);
        EXPECT_NEAR(game, 0.5f * scale, 1e-5f);
        EXPECT_NEAR(real, 0.5f, 1e-5f);
        Run(0.75);
        // After 1.25 s in all, scale 0.2 gives 0.25, while scale 1 would give 1.25 and is held at
        // the end value of 1.
        EXPECT_NEAR(game, std::min(1.0f, 1.25f * scale), 1e-5f);
        EXPECT_EQ(real, 1.0f);
        EXPECT_EQ(realDone, 1);
        // At scales 0 and 0.2 the game tween is still running here, and its setter holds a
        // reference to a local of this loop pass, so it must end before the pass does.
        tweens.KillAll();
    }
}

TEST_F(RuntimeTweens, ACountOnRealTimeRunsWhileTheGameIsFrozen) {
    // A coin counter: from the shown value, after 0.1 s, on real time; a new count replaces the old.
    runtime.GetTime().SetTimeScale(0.0f);
    int shown = 0;
    int counts = 0;
    Tween count;
    auto repaint = [&](int target) {
        // On the first call the handle is still empty and Kill does nothing. Later it stops the
        // running count, which would otherwise go on writing the same number.
        count.Kill();
        // The count moves 500 units a second for at most one second: 0 to 200 takes 0.4 s, and 150
        // to 300 takes 0.3 s.
        const float seconds = std::min(static_cast<float>(std::abs(shown - target)) / 500.0f, 1.0f);
        count = tweens
                    .Float(static_cast<float>(shown), static_cast<float>(target), seconds,
                           [&](float x) { shown = static_cast<int>(x); })
                    .SetDelay(0.1f)
                    .SetRealTime()
                    .OnComplete([&] { ++counts; });
    };
    repaint(200);
    Run(0.1, 0.05);
    EXPECT_EQ(shown, 0);
    // Four frames cover 0.2 s of the 0.4 s, and out-quad gives 1 - 0.5 * 0.5 = 0.75 of 200.
    Run(0.2, 0.05);
    EXPECT_EQ(shown, 150) << "halfway through 0.4 s on out-quad";
    repaint(300);
    Run(0.1, 0.05);
    EXPECT_EQ(shown, 150) << "the new count waits its delay from the shown value";
    // The delay is already used up, so 0.3 s would do. The extra frame keeps rounding in the 0.05
    // s steps from leaving the count just short.
    Run(0.35, 0.05);
    EXPECT_EQ(shown, 300);
    EXPECT_EQ(counts, 1) << "the cut-off count never completed";
}

TEST_F(RuntimeTweens, ANewerTweenOfTheSameValueWinsFromItsFirstFrame) {
    GameObject& hand = runtime.CreateObject("Hand");
    Transform& t = hand.GetTransform();
    tweens.LocalScale(t, glm::vec3(0.5f), 1.0f).SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_FLOAT_EQ(t.GetLocalScale().x, 0.75f);
    // The work runs inside a component's Update, so the second tween is made in the middle of a
    // frame while the first is still writing the same scale.
    hand.AddComponent<OnNextUpdate>().work = [&] {
        t.SetLocalScale(glm::vec3(1.0f));
        tweens.LocalScale(t, glm::vec3(0.5f), 1.0f).SetEase(Ease::Linear);
    };
    Run(0.125);
    EXPECT_EQ(t.GetLocalScale(), glm::vec3(1.0f)) << "back to full size at once";
    Run(0.125);
    // An eighth of the way from 1 to 0.5 is 0.9375. The older tween stands at 0.625 by now, so the
    // newer one must write after it.
    EXPECT_FLOAT_EQ(t.GetLocalScale().x, 0.9375f);
    EXPECT_EQ(tweens.ActiveCount(), 2) << "the older tween is left to finish";
}

TEST_F(RuntimeTweens, TransformTweensMoveLocallyOrInTheWorldWithOptionalSnapping) {
    GameObject& parent = runtime.CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    // Arrow and Child sit under a parent at x = 10, which makes local and world positions differ,
    // while Free has no parent.
    Transform& arrow = runtime.CreateObject("Arrow", &parent.GetTransform()).GetTransform();
    Transform& free = runtime.CreateObject("Free").GetTransform();
    Transform& child = runtime.CreateObject("Child", &parent.GetTransform()).GetTransform();
    // The last argument turns snapping on: the unsnapped 1.35, -0.9 and 0.18 become the whole
    // numbers 1, -1 and 0.
    tweens.LocalMove(arrow, {3.0f, -2.0f, 0.4f}, 1.0f, true).SetEase(Ease::Linear);
    tweens.LocalMove(free, {3.0f, -2.0f, 0.4f}, 1.0f).SetEase(Ease::Linear);
    // Move aims at a world position: from 10 to 12, 0.45 of the way is 10.9, which is 0.9 in the
    // parent's space.
    tweens.Move(child, {12.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    Run(0.45, 0.15);
    EXPECT_EQ(arrow.GetLocalPosition(), glm::vec3(1.0f, -1.0f, 0.0f));
    EXPECT_NEAR(free.GetLocalPosition().x, 1.35f, 1e-5f);
    EXPECT_NEAR(free.GetLocalPosition().y, -0.9f, 1e-5f);
    EXPECT_NEAR(free.GetLocalPosition().z, 0.18f, 1e-5f);
    EXPECT_NEAR(child.GetPosition().x, 10.9f, 1e-4f);
    EXPECT_NEAR(child.GetLocalPosition().x, 0.9f, 1e-4f);
}

TEST_F(RuntimeTweens, KillTargetEndsEveryTweenOfThatObject) {
    Transform& image = runtime.CreateObject("Image").GetTransform();
    Transform& other = runtime.CreateObject("Other").GetTransform();
    int completed = 0;
    tweens.LocalScale(image, glm::vec3(2.0f), 1.0f).OnComplete([&] { ++completed; });
    tweens.LocalMove(image, glm::vec3(2.0f), 1.0f).OnComplete([&] { ++completed; });
    tweens.LocalMove(other, glm::vec3(2.0f), 1.0f);
    Run(0.25);
    // The result counts the tweens ended, one for scale and one for position. They are cut off
    // without completing, and the tween of the other object stays.
    EXPECT_EQ(tweens.KillTarget(image), 2);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(RuntimeTweens, ATweenOfADestroyedObjectStopsWithoutCallbacks) {
    GameObject& doomed = runtime.CreateObject("Doomed");
    auto& marker = runtime.CreateObject("Marker").AddComponent<OnNextUpdate>();
    int calls = 0;
    Tween scale =
        tweens.LocalScale(doomed.GetTransform(), glm::vec3(2.0f), 1.0f).OnComplete([&] { ++calls; });
    float value = 0.0f;
    // This tween writes a plain float and has no object of its own, so SetTarget ties its life to
    // the marker component.
    Tween bound = tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; })
                      .SetTarget(marker)
                      .OnUpdate([&] { ++calls; })
                      .OnComplete([&] { ++calls; });
    Run(0.25);
    // OnUpdate has already counted during the first quarter second. From here on, no callback may
    // add to the count.
    calls = 0;
    runtime.Destroy(doomed);
    runtime.Destroy(marker);
    // Both tweens had 0.75 s left, so they would have completed within this second if their
    // targets still existed.
    Run(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(bound.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(RuntimeTweens, ASequenceSkipsAChildWhoseObjectIsGoneAndGoesOn) {
    GameObject& doomed = runtime.CreateObject("Doomed");
    float value = 0.0f;
    int done = 0;
    Sequence s = tweens.CreateSequence();
    // Both children start at 0. The scale tween would end at 0.5 s, but its object goes at 0.25 s,
    // and the joined float still carries the sequence to its full second.
    s.Append(tweens.LocalScale(doomed.GetTransform(), glm::vec3(2.0f), 0.5f))
        .Join(tweens.Float(0.0f, 1.0f, 1.0f, [&](float x) { value = x; }).SetEase(Ease::Linear))
        .OnComplete([&] { ++done; });
    Run(0.25);
    runtime.Destroy(doomed);
    Run(0.75);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(RuntimeTweens, HandlesOutlivingTheRuntimeAreInert) {
    // Declared outside the block so that the handle is still there after the runtime and its
    // manager are destroyed.
    Tween t;
    {
        Backends::HeadlessPlatform otherPlatform;
        Runtime other(otherPlatform);
        t = TweenManager::Of(other).Float(0.0f, 1.0f, 1.0f, [](float) {});
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill();
}

}  // namespace
