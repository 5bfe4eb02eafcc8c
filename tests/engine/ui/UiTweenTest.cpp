/*
 * Steps fades and a colour change on a headless runtime, first with game time stopped and then
 * running, to see which clock moves each tween. All of them share one TweenManager, so its active
 * count at the end covers the earlier tweens too.
 */
#include <gtest/gtest.h>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/UiTweens.hpp"

using namespace Engine;

TEST(UiTweens, FadeGroupsAndGraphicsOnGameOrRealTime) {
    Backends::HeadlessPlatform platform;
    Runtime rt(platform);
    auto& o = rt.CreateObject("panel");
    auto& group = o.AddComponent<CanvasGroup>();
    auto& image = o.AddComponent<Image>();
    auto& tweens = TweenManager::Of(rt);
    platform.Step(rt, 0.0);
    rt.GetTime().SetTimeScale(0.0f);
    FadeTo(tweens, group, 0.0f, 0.5f).SetEase(Ease::Linear).SetRealTime();  // a paused game still fades it
    FadeTo(tweens, image, 0.0f, 0.5f).SetEase(Ease::Linear);                // frozen with the game
    ColorTo(tweens, image, {1, 0, 0, 1}, 0.5f);
    platform.RunFor(rt, 0.25, 0.05);
    EXPECT_NEAR(group.GetAlpha(), 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(image.GetAlpha(), 1.0f);
    rt.GetTime().SetTimeScale(1.0f);
    platform.RunFor(rt, 0.6, 0.05);
    EXPECT_FLOAT_EQ(group.GetAlpha(), 0.0f);
    // The fade aimed at alpha 0 and the colour change, started after it, at alpha 1: the later
    // tween decides the final alpha.
    EXPECT_EQ(image.GetColor(), glm::vec4(1, 0, 0, 1));

    // Bound to the widget: destroying it ends the tween without touching it.
    bool completed = false;
    FadeTo(tweens, group, 1.0f, 1.0f).OnComplete([&] { completed = true; });
    rt.Destroy(o);
    // Longer than the 1 s fade, so a surviving tween would have completed.
    platform.RunFor(rt, 1.2, 0.05);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}
