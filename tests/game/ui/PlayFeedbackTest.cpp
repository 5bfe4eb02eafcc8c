// What the play window tells the player in the shipped game scene: the lives left and the one a hit
// takes, a hint once the tool has coasted to a stop, and a running score only once there is one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameSceneWorld.hpp"
#include "engine/ui/Image.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/player/PlayerSkinController.hpp"
#include "game/ui/InGameWindow.hpp"

namespace {

using Ostrel::Game::Player::PathMoveState;
using Ostrel::Game::Player::PlayerMoveController;
using Ostrel::UI::InGameWindow::InGameWindow;

// The shipped scene past its tutorial, at the first touch of a level.
struct PlayWorld : HudTest::GameSceneWorld {
    InGameWindow* window = nullptr;
    PlayerMoveController* player = nullptr;

    explicit PlayWorld(const std::string& name) : GameSceneWorld(name) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "SavesJson.json")
            << R"({"States": {"TutorialManager": {"$type": "TutorialState, Trimline", "IsPassed": true}}})";
        Start();
        PassLoading();
        window = runtime->FindObjectOfType<InGameWindow>(true);
        player = runtime->FindObjectOfType<PlayerMoveController>(true);
    }
    glm::vec4 LifeColor(int i) const {
        return Object("InGameWindow/Lives/Life" + std::to_string(i))
            .GetComponent<Engine::Image>()
            ->GetColor();
    }
    float LifeScale(int i) const {
        return Object("InGameWindow/Lives/Life" + std::to_string(i)).GetTransform().GetLocalScale().x;
    }
};

TEST(PlayFeedback, TheLivesShowOnTheHudAndAHitEmptiesOneWithAPop) {
    PlayWorld w("lives");
    ASSERT_NE(w.window, nullptr);
    w.TouchToStart();
    ASSERT_TRUE(w.window->IsActiveWindow());
    EXPECT_TRUE(w.Object("InGameWindow/Lives").IsActiveInHierarchy());
    EXPECT_EQ(w.window->ShownLives(), 3);
    const glm::vec4 full = w.LifeColor(1);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(w.LifeColor(i), full) << i;

    w.game->HeroDamage(1);
    EXPECT_EQ(w.window->ShownLives(), 2);
    EXPECT_EQ(w.LifeColor(1), full);
    EXPECT_EQ(w.LifeColor(2), full);
    EXPECT_EQ(w.LifeColor(3), w.window->lifeLostColor);
    EXPECT_NE(w.LifeColor(3), full);
    // The lost heart pops out and settles back; the others stay still.
    w.Run(InGameWindow::LifeLostPop * 0.5);
    EXPECT_GT(w.LifeScale(3), 1.2f);
    EXPECT_FLOAT_EQ(w.LifeScale(2), 1.0f);
    w.Run(InGameWindow::LifeLostPop);
    EXPECT_NEAR(w.LifeScale(3), 1.0f, 1e-3f);

    w.Run(2.0);
    w.game->HeroDamage(1);
    EXPECT_EQ(w.window->ShownLives(), 1);
    EXPECT_EQ(w.LifeColor(2), w.window->lifeLostColor);
    EXPECT_EQ(w.LifeColor(1), full);

    // The next level starts with every life again.
    w.loading->LoadLevel();
    w.Run(4.0);
    w.TouchToStart();
    EXPECT_EQ(w.window->ShownLives(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(w.LifeColor(i), full) << i;
}

// Released after the first touch, the tool coasts to a stop on the main road and waits there: the
// hint comes only after it has stood still for the window's delay, and goes with the next touch.
TEST(PlayFeedback, AHintShowsOnceTheToolHasCoastedToAStopAndGoesWhenThePlayerHolds) {
    PlayWorld w("stop-hint");
    w.TouchToStart();
    ASSERT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
    EXPECT_FALSE(w.window->IsStopHintShown());
    double coasted = 0.0;
    while (w.player->GetCurrentForwardSpeed() > 0.0f && coasted < 120.0) {
        EXPECT_FALSE(w.window->IsStopHintShown()) << "while still moving, at " << coasted << " s";
        w.Run(0.1);
        coasted += 0.1;
    }
    ASSERT_EQ(w.player->GetCurrentForwardSpeed(), 0.0f);
    ASSERT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
    w.Run(w.window->stopHintDelay * 0.5);
    EXPECT_FALSE(w.window->IsStopHintShown());
    w.Run(w.window->stopHintDelay * 0.5 + 0.2);
    EXPECT_TRUE(w.window->IsStopHintShown());

    const glm::vec2 at = w.Object("Joystick").GetComponent<Engine::RectTransform>()->GetScreenRect().Center();
    w.platform.PointerDown(at);
    w.platform.Step(*w.runtime, 0.02);
    EXPECT_FALSE(w.window->IsStopHintShown());
    EXPECT_GT(w.player->GetCurrentForwardSpeed(), 0.0f);
    w.platform.PointerUp(at);
    w.platform.Step(*w.runtime, 0.02);
    EXPECT_FALSE(w.window->IsStopHintShown());  // moving again: the wait starts over
}

// The big running score in the middle of the screen says nothing at 0: it shows from the first
// points on, and a new level hides it again until the next.
TEST(PlayFeedback, TheRunningScoreShowsOnlyOnceThereIsOne) {
    PlayWorld w("score-shown");
    w.TouchToStart();
    Engine::GameObject& current = w.Object("InGameWindow/Current");
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 0);
    EXPECT_FALSE(current.IsActiveInHierarchy());
    EXPECT_FALSE(w.Object("InGameWindow/ComboBonus").IsActiveInHierarchy());
    w.score->InteractGoods(3);
    ASSERT_GT(w.score->GetScoreCurrentValue(), 0);
    EXPECT_TRUE(current.IsActiveInHierarchy());

    w.loading->LoadLevel();
    w.Run(4.0);
    w.TouchToStart();
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 0);
    EXPECT_FALSE(current.IsActiveInHierarchy());
}

// As an obstacle comes up the tool fades so that its body never hides what it is about to meet, and
// comes back once the obstacle is behind it; a second obstacle close behind keeps it faded.
TEST(PlayFeedback, TheToolFadesAsAnObstacleComesUpAndComesBackAfter) {
    PlayWorld w("tool-fade");
    w.TouchToStart();
    auto* skin = w.runtime->FindObjectOfType<Ostrel::Game::Player::PlayerSkinController>(true);
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->currentPlayer);
    w.player->StopMove();  // the level's own obstacles stay ahead
    EXPECT_FLOAT_EQ(skin->GetToolOpacity(), 1.0f);
    w.game->ObstacleComing();
    w.Run(Ostrel::Game::Player::PlayerSkinController::FadeSeconds + 0.05);
    EXPECT_NEAR(skin->GetToolOpacity(), skin->comingOpacity, 1e-3f);
    w.Run(skin->comingSeconds * 0.5);
    w.game->ObstacleComing();
    w.Run(skin->comingSeconds * 0.75);
    EXPECT_NEAR(skin->GetToolOpacity(), skin->comingOpacity, 1e-3f);
    w.Run(skin->comingSeconds * 0.25 + Ostrel::Game::Player::PlayerSkinController::FadeSeconds + 0.1);
    EXPECT_FLOAT_EQ(skin->GetToolOpacity(), 1.0f);
}

}  // namespace
