#include <gtest/gtest.h>

#include "RunTestSupport.hpp"
#include "engine/media/Camera.hpp"

namespace {

using RunTest::RunWorld;

// Without the tutorial, each touch on the joystick area while the start window waits starts one game.
struct NoTutorial : RunWorld {
    int starts = 0;
    explicit NoTutorial(const std::string& name) : RunWorld(name) { tutorialEnable = false; }
    void Begin() {
        RunWorld::Begin();
        game->StartGameEvent += [this] { ++starts; };
    }
};

TEST(StartWindow, ShownOnceAtSceneStartAndOneTouchStartsOneGame) {
    NoTutorial w("start-once");
    w.Begin();
    EXPECT_EQ(w.startWindowShows, 1);
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
    EXPECT_EQ(w.startLevelText->GetText(), "1");
    EXPECT_FALSE(w.tutorialWindow->IsActiveWindow());
    EXPECT_FALSE(w.noAdsButton->GetGameObject().IsActiveSelf());  // purchases are off

    w.Touch();
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.Count("click"), 1);
    EXPECT_EQ(w.Count("start"), 1);
    EXPECT_FALSE(w.startWindow->IsActiveWindow());
    EXPECT_TRUE(w.inGame->IsActiveWindow());
    w.Touch();
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.Count("click"), 1);

    w.game->GameWin();  // the next load shows the window with the advanced level; one touch, one game
    w.loading->LoadLevel();
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
    EXPECT_EQ(w.startLevelText->GetText(), "2");
    EXPECT_FALSE(w.inGame->IsActiveWindow());
    w.Touch();
    EXPECT_EQ(w.starts, 2);
}

// Something showed the window between the scene start's hide and its decision: it is only initialised.
TEST(StartWindow, AlreadyShownItIsOnlyInitialised) {
    NoTutorial w("start-active");
    w.reshowStartWindow = true;
    w.Begin();
    EXPECT_EQ(w.startWindowShows, 1);
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
    w.Touch();
    EXPECT_EQ(w.starts, 1);
    w.loading->LoadLevel();  // initialised: every load shows it
    EXPECT_EQ(w.startWindowShows, 2);
}

TEST(StartWindow, TheNoAdsButtonOnlyClicks) {
    NoTutorial w("no-ads");
    w.Begin();
    w.noAdsButton->OnClick.Invoke();
    EXPECT_EQ(w.Count("click"), 1);
    EXPECT_EQ(w.starts, 0);
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
}

TEST(InGameWindow, ShownFromTheFirstTouchToTheNextLoadWithLevelScoresAndProgress) {
    NoTutorial w("in-game");
    w.Begin();
    EXPECT_FALSE(w.inGame->IsActiveWindow());
    w.Touch();
    ASSERT_TRUE(w.inGame->IsActiveWindow());
    EXPECT_EQ(w.inGame->levelText->GetText(), "1");
    EXPECT_EQ(w.totalPanel->currencyCounterText->GetText(), "0");

    w.game->MainPathProgress(0.4f);
    EXPECT_FLOAT_EQ(w.progressFill->GetFillAmount(), 0.4f);
    w.score->InteractGoods(50);
    w.score->InteractDamage();  // banked into the total, which counts up to it
    w.platform.RunFor(*w.runtime, 0.5, 0.02);
    EXPECT_EQ(w.totalPanel->currencyCounterText->GetText(), "50");

    w.game->HeroDamage(3);
    EXPECT_TRUE(w.inGame->IsActiveWindow());  // still behind the defeat window
    w.loading->LoadLevel();
    EXPECT_FALSE(w.inGame->IsActiveWindow());
}

TEST(InGameWindow, TheComboBadgeShowsFromTwoOn) {
    NoTutorial w("combo");
    w.Begin();
    w.Touch();
    const struct {
        int combo;
        bool shown;
    } cases[] = {{2, true}, {0, false}, {1, false}, {3, true}};
    for (const auto& c : cases) {
        w.score->SetComboMultiplier(c.combo);
        EXPECT_EQ(w.combo->GetGameObject().IsActiveSelf(), c.shown) << c.combo;
        EXPECT_EQ(w.combo->comboText->GetText(), "X" + std::to_string(c.combo));
    }
}

// The flash: from damagePanelColor (alpha 0.2) to alpha 0.5 in 0.2 s and back in 0.2 s, on game time.
TEST(InGameWindow, EachHitFlashesTheDamagePanelFromItsColour) {
    NoTutorial w("damage");
    w.Begin();
    w.Touch();
    w.damage->SetColor({0, 0, 0, 0});
    w.game->HeroDamage(1);
    EXPECT_EQ(w.damage->GetColor(), w.inGame->damagePanelColor);
    w.platform.RunFor(*w.runtime, 0.1, 0.02);
    EXPECT_GT(w.damage->GetAlpha(), 0.3f);

    w.game->HeroDamage(1);  // 0.1 s later: the flash starts over
    EXPECT_FLOAT_EQ(w.damage->GetAlpha(), 0.2f);
    w.platform.RunFor(*w.runtime, 0.2, 0.02);
    EXPECT_NEAR(w.damage->GetAlpha(), 0.5f, 1e-3f);
    w.platform.RunFor(*w.runtime, 0.1, 0.02);
    EXPECT_GT(w.damage->GetAlpha(), 0.25f);  // the full 0.4 s from the second hit
    w.platform.RunFor(*w.runtime, 0.12, 0.02);
    EXPECT_FLOAT_EQ(w.damage->GetAlpha(), 0.2f);
    EXPECT_EQ(glm::vec3(w.damage->GetColor()), glm::vec3(1.0f, 0.1f, 0.1f));
}

// A hit shakes the main camera's view from the hit's game time; the camera itself does not move.
TEST(InGameWindow, EachHitShakesTheMainCameraWithoutMovingIt) {
    NoTutorial w("shake");
    w.Begin();
    Engine::GameObject& eye = w.runtime->CreateObject("Main Camera");
    eye.GetTransform().SetPosition({0, 4, -6});
    Engine::Camera& camera = eye.AddComponent<Engine::Camera>();
    ASSERT_EQ(w.runtime->GetMainCamera(), &camera);
    w.Touch();
    EXPECT_EQ(camera.GetShakeStart(), Engine::Camera::kNeverShaken);
    w.platform.RunFor(*w.runtime, 0.1, 0.02);
    w.game->HeroDamage(1);
    EXPECT_EQ(camera.GetShakeStart(), w.runtime->GetTime().GameTime());
    EXPECT_GT(camera.GetShakeStart(), 0.05);
    EXPECT_EQ(eye.GetTransform().GetPosition(), glm::vec3(0, 4, -6));
}

}  // namespace
