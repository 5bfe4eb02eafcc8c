#include <gtest/gtest.h>

#include "GameSceneWorld.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/RaceWindow.hpp"
#include "game/ui/VictoryWindowController.hpp"

// A level load ends what belonged to the run before it: the score's exchange, the slow motion with
// its race end, and the race and victory windows with their delays.
namespace {

using HudTest::GameSceneWorld;
using Ostrel::Managers::GameSettingsSystem::GameSettingsManager;
using Ostrel::Managers::ScoreSystem::ScoreManager;

struct RunWorld : GameSceneWorld {
    using GameSceneWorld::GameSceneWorld;
    int raceEnds = 0;

    void Begin() {
        Start();
        game->RaceRoadEndEvent += [this](float) { ++raceEnds; };
        PassLoading();
        game->StartGame();
    }
    // A shaved run of hairs banked by a miss: `score` points in the total.
    void Bank(int points) {
        score->InteractGoods(points);
        score->InteractDamage();
    }
    // The end of the main road as the player meets it: the race, and its end when the slow motion does.
    void Race(float realSeconds) {
        game->RaceRoadStared();
        runtime->FindObjectOfType<GameSettingsManager>()->SlowMotion(realSeconds, 0.2f,
                                                                     [this] { game->RaceRoadEnd(); });
    }
    float TimeScale() const { return runtime->GetTime().TimeScale(); }
};

TEST(RunCancel, ARestartDuringTheExchangePaysTheVictoryOnceAndLeavesTheNewRunsScore) {
    RunWorld w("exchange");
    w.Begin();
    const int rate = Ostrel::Data::DataManager::Instance()->GetComboConfig()->GetExchangeRate();
    ASSERT_GT(rate, 0);
    w.Bank(40 * rate);
    const int before = w.currency->CurrencyCount();
    w.game->GameWin();
    const int won = ScoreManager::ExchangeToCoins(w.score->GetScoreTotalValue(), rate);
    ASSERT_GT(won, 0);
    w.Run(0.2);
    w.loading->LoadLevel();  // before the exchange's delay is over
    EXPECT_EQ(w.currency->CurrencyCount(), before + won);
    w.game->StartGame();
    w.Bank(10 * rate);  // the new run banks a total before the old exchange would have come
    w.Run(1.0);
    EXPECT_EQ(w.currency->CurrencyCount(), before + won);
    EXPECT_EQ(w.score->GetScoreTotalValue(), 10 * rate);
}

TEST(RunCancel, ARestartDuringTheRaceNeverEndsTheNewRunsRace) {
    RunWorld w("race");
    w.Begin();
    w.Race(2.0f);
    auto* race = w.runtime->FindObjectOfType<Ostrel::Game::Race::RaceWindow>(true);
    EXPECT_TRUE(race->IsActiveWindow());
    w.Run(0.5);
    w.loading->LoadLevel();
    EXPECT_FALSE(race->IsActiveWindow());
    EXPECT_FLOAT_EQ(w.TimeScale(), 1.0f);
    w.Run(1.1);
    w.game->StartGame();
    w.Race(2.0f);  // the new run's race, while the old slow motion would still have 0.4 s to go
    w.Run(0.7);
    EXPECT_EQ(w.raceEnds, 0);
    EXPECT_FLOAT_EQ(w.TimeScale(), 0.2f);
    w.Run(1.4);
    EXPECT_EQ(w.raceEnds, 1);
    EXPECT_FLOAT_EQ(w.TimeScale(), 1.0f);
}

TEST(RunCancel, ARestartDuringTheVictoryNeverSkipsALevel) {
    RunWorld w("victory");
    w.Begin();
    auto* victory = w.runtime->FindObjectOfType<Ostrel::UI::Victory::VictoryWindowController>(true);
    const int level = w.Level();
    w.game->GameWin();
    EXPECT_EQ(w.Level(), level + 1);
    w.Run(0.3);  // the window's contents still wait for their delay
    w.loading->LoadLevel();
    EXPECT_FALSE(victory->IsActiveWindow());
    w.Run(3.0);  // no delayed showing comes back, so no decline or claim can load again
    EXPECT_FALSE(victory->IsActiveWindow());
    EXPECT_EQ(w.Level(), level + 1);
    w.game->StartGame();
    w.game->GameWin();
    EXPECT_EQ(w.Level(), level + 2);
    EXPECT_TRUE(victory->IsActiveWindow());
}

}  // namespace
