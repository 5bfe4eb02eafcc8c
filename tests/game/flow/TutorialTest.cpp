#include <gtest/gtest.h>

#include "../ui/RunTestSupport.hpp"
#include "engine/core/FileUtil.hpp"

namespace {

using Ostrel::Game::Player::PathMoveState;
using RunTest::RunWorld;

struct TutorialWorld : RunWorld {
    int starts = 0;
    int passed = 0;
    using RunWorld::RunWorld;
    void Begin() {
        RunWorld::Begin();
        game->StartGameEvent += [this] { ++starts; };
        tutorial->TutorialPassedEvent += [this] { ++passed; };
    }
    // Which hints are on: hold down, release, tap quickly.
    std::string Hints() const {
        std::string on;
        for (auto* group : {holdDown, releaseUp, tapQuickly})
            on += group->IsActiveSelf() ? '1' : '0';
        return on;
    }
    std::string SaveFile() const { return Engine::ReadFile(folder / "SavesJson.json").value_or(""); }
};

TEST(Tutorial, TheThreeHintsInTurn) {
    TutorialWorld w("hints");
    w.Begin();
    ASSERT_TRUE(w.tutorialWindow->IsActiveWindow());
    EXPECT_FALSE(w.startWindow->IsActiveWindow());
    EXPECT_EQ(w.startWindowShows, 0);
    EXPECT_EQ(w.Hints(), "100");

    w.Press();  // the first touch starts the game
    EXPECT_EQ(w.Hints(), "000");
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.Count("click"), 1);
    EXPECT_EQ(w.Count("start"), 1);
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::MainState);

    w.game->ObstacleComing();  // the finger is down: the run waits for it to lift
    EXPECT_EQ(w.Hints(), "010");
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::Stop);
    w.Lift();
    EXPECT_EQ(w.Hints(), "000");
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
    w.Press();
    w.game->ObstacleComing();  // once only
    EXPECT_EQ(w.Hints(), "000");
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
    w.Lift();

    w.game->RaceRoadStared();
    EXPECT_EQ(w.Hints(), "001");
    w.game->RaceRoadEnd();
    EXPECT_EQ(w.Hints(), "000");
    w.game->RaceRoadStared();
    EXPECT_EQ(w.Hints(), "000");
    EXPECT_EQ(w.starts, 1);  // none of the touches after the first started a game
}

TEST(Tutorial, AnObstacleWhileTheFingerIsUpShowsNoHintThatAttempt) {
    TutorialWorld w("lifted");
    w.Begin();
    w.Touch();
    w.game->ObstacleComing();
    EXPECT_EQ(w.Hints(), "000");
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
    w.Press();
    w.game->ObstacleComing();
    EXPECT_EQ(w.Hints(), "000");
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
}

TEST(Tutorial, ADefeatAndRetryShowsTheHoldDownHintAgain) {
    TutorialWorld w("retry");
    w.Begin();
    w.Touch();
    w.game->HeroDamage(3);
    w.loading->LoadLevel();
    EXPECT_TRUE(w.tutorialWindow->IsActiveWindow());
    EXPECT_FALSE(w.startWindow->IsActiveWindow());
    EXPECT_EQ(w.Hints(), "100");
    w.Press();  // the race hint left over from the first attempt is there twice; the result is the same
    EXPECT_EQ(w.starts, 2);
    w.game->RaceRoadStared();
    EXPECT_EQ(w.Hints(), "001");
    w.game->RaceRoadEnd();
    EXPECT_EQ(w.Hints(), "000");
}

TEST(Tutorial, TheVictoryPassesItAndTheMarkIsSavedWithTheNextSave) {
    TutorialWorld w("passed");
    w.Begin();
    w.Touch();
    w.Race(0.5f);
    w.game->GameWin();
    EXPECT_EQ(w.passed, 1);
    EXPECT_TRUE(w.tutorial->IsTutorialIsPassed());
    EXPECT_EQ(w.SaveFile().find("\"IsPassed\": true"), std::string::npos);  // not saved by the victory itself
    w.platform.RunFor(*w.runtime, 0.6);  // the score exchange pays the coins and saves every record
    EXPECT_NE(w.SaveFile().find("\"IsPassed\": true"), std::string::npos);

    w.loading->LoadLevel();  // the start window now, and one touch starts one game
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
    EXPECT_EQ(w.startWindowShows, 1);
    EXPECT_EQ(w.Hints(), "000");
    w.Touch();
    EXPECT_EQ(w.starts, 2);
    EXPECT_EQ(w.Count("click"), 2);
    EXPECT_FALSE(w.startWindow->IsActiveWindow());
    w.game->GameWin();
    EXPECT_EQ(w.passed, 1);

    w.Relaunch();
    EXPECT_FALSE(w.tutorialWindow->IsActiveWindow());
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
}

TEST(Tutorial, SwitchedOffTheStartWindowShowsAndAVictoryStillPassesIt) {
    TutorialWorld w("disabled");
    w.tutorialEnable = false;
    w.Begin();
    EXPECT_FALSE(w.tutorialWindow->IsActiveWindow());
    EXPECT_TRUE(w.startWindow->IsActiveWindow());
    w.Touch();
    w.game->GameWin();
    EXPECT_TRUE(w.tutorial->IsTutorialIsPassed());
    EXPECT_EQ(w.passed, 1);
}

}  // namespace
