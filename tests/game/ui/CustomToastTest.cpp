#include <gtest/gtest.h>

#include "../ads/AdsWorld.hpp"

namespace {

using AdsTesting::AdsWorld;

// A notice over a frozen game (time scale 0, as under an advert): it runs on real time, and a second
// notice cuts the first off and gets its own full 1.2 s.
TEST(CustomToast, ANewNoticeRestartsTheFadeOnRealTimeWhileTheGameIsFrozen) {
    AdsWorld w(AdsTesting::kReliable, 20.0f, false);
    CustomToast* toast = w.rt->FindObjectOfType<CustomToast>();
    ASSERT_TRUE(toast);
    Engine::CanvasGroup& group = *toast->canvasGroup;
    EXPECT_EQ(group.GetAlpha(), 0.0f);
    w.rt->GetTime().SetTimeScale(0.0f);

    toast->Show("first");
    w.Run(0.25);  // faded in (0.2 s)
    EXPECT_FLOAT_EQ(group.GetAlpha(), 1.0f);
    toast->Show("second");
    EXPECT_EQ(group.GetAlpha(), 0.0f);
    EXPECT_EQ(w.toastText->GetText(), "second");
    w.Run(1.0);  // in, and most of the hold
    EXPECT_FLOAT_EQ(group.GetAlpha(), 1.0f);
    w.Run(0.125);  // half way out
    EXPECT_GT(group.GetAlpha(), 0.0f);
    EXPECT_LT(group.GetAlpha(), 1.0f);
    w.Run(0.25);
    EXPECT_EQ(group.GetAlpha(), 0.0f);
}

}  // namespace
