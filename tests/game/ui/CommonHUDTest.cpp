/*
 * Plays the shipped game scene headlessly and checks when the HUD offers its restart button, what
 * tapping that button does, and that the coin counter shows the balance. HudWorld adds a pointer
 * to the HUD to the scene fixture, and a test calls Begin before it uses that pointer. From there
 * the tests drive the managers directly or tap real buttons, then read the visible state back from
 * the HUD. Simulated time moves only through Run, Tap and the helpers built on them, so the waits
 * between actions matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GameSceneWorld.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/economy/CurrencyPanel.hpp"
#include "game/ui/CommonHUD.hpp"
#include "game/ui/WindowController.hpp"

namespace {

using HudTest::GameSceneWorld;
using Ostrel::UI::HUD::CommonHUD;

struct HudWorld : GameSceneWorld {
    using GameSceneWorld::GameSceneWorld;
    // Owned by the runtime and set by Begin. Find does not refresh it, so it has to be looked up
    // again after Relaunch.
    CommonHUD* hud = nullptr;

    void Begin() {
        Start();
        hud = runtime->FindObjectOfType<CommonHUD>(true);
        ASSERT_NE(hud, nullptr);
    }
    // The restart button is the HUD field called settingsButton. Checking the hierarchy means a
    // hidden parent counts as hidden too.
    bool RestartShown() const { return hud->settingsButton->GetGameObject().IsActiveInHierarchy(); }
    std::string Coins() const { return hud->currencyPanel->currencyCounterText->GetText(); }
    bool CoinsShown() const { return hud->currencyPanel->GetGameObject().IsActiveInHierarchy(); }
};

TEST(CommonHUD, TheRestartButtonIsOnScreenOnlyWhileARunIsPlayed) {
    HudWorld w("restart-shown");
    w.Begin();
    struct Step {
        const char* what;
        std::function<void(HudWorld&)> act;
        bool shown;
    };
    // The steps share one world and run in order, each starting from the state the previous one
    // left, so moving or removing one changes what the later ones test.
    const std::vector<Step> steps = {
        {"the start of the scene", [](HudWorld&) {}, false},
        {"the loading screen gone", [](HudWorld& x) { x.PassLoading(); }, false},
        {"the first touch", [](HudWorld& x) { x.TouchToStart(); }, true},
        {"the race", [](HudWorld& x) { x.game->RaceRoadStared(); }, false},
        {"the race's end", [](HudWorld& x) { x.game->RaceRoadEnd(); }, false},
        {"the victory", [](HudWorld& x) { x.game->GameWin(); }, false},
        {"the next load", [](HudWorld& x) { x.loading->LoadLevel(); }, false},
        {"the next run",
         [](HudWorld& x) {
             // Later loads are given 1.1 s, against the 3.1 s PassLoading allows the first.
             x.Run(1.1);
             x.TouchToStart();
         },
         true},
        {"the defeat", [](HudWorld& x) { x.game->HeroDamage(x.game->GetCurrentHealth()); }, false},
        {"another hit at 0 health", [](HudWorld& x) { x.game->HeroDamage(1); }, false},
        {"the retry's load",
         [](HudWorld& x) {
             x.Run(0.1);
             x.Tap(x.Object("LoseWindow/Continue"));
         },
         false},
        {"the start window shown again", [](HudWorld& x) { x.hud->_startWindowController->ShowWindow(); },
         false},
        {"the retried run",
         [](HudWorld& x) {
             x.Run(1.1);
             x.TouchToStart();
         },
         true},
    };
    for (const Step& step : steps) {
        // No frame runs between the action and the check unless the action steps time itself, so
        // after a direct call such as RaceRoadStared the button must already have changed when the
        // call returns.
        step.act(w);
        EXPECT_EQ(w.RestartShown(), step.shown) << "after " << step.what;
    }
}

TEST(CommonHUD, TheRestartButtonLoadsTheSameLevelAgainWithoutCoinsOrAnEvent) {
    HudWorld w("restart-click");
    w.Begin();
    int loads = 0;
    // Subscribed after Begin, so nothing raised while the scene starts is counted.
    w.loading->LoadLevelEvent += [&] { ++loads; };
    w.PassLoading();
    w.TouchToStart();  // the tutorial's level: won, so that the next one starts at the start window
    w.game->GameWin();
    w.Run(3.0);
    w.Tap(w.Object("VictoryWindow/Content/AdditionalReward/Miss"));
    w.Run(1.1);
    w.TouchToStart();
    // Read after the win and its load, so a difference below can only come from the restart.
    const int level = w.Level();
    const int balance = w.currency->CurrencyCount();
    // Starts the interstitial state afresh, so that the requirement checked below comes from the
    // restart and not from the earlier decline.
    Ads::InterstitialLauncher::BeginNewRun();
    w.Tap(w.hud->settingsButton->GetGameObject());
    EXPECT_EQ(loads, 2);  // the decline's and the restart's
    EXPECT_EQ(w.Level(), level);
    EXPECT_EQ(w.currency->CurrencyCount(), balance);
    EXPECT_TRUE(w.hud->_startWindowController->IsActiveWindow());
    EXPECT_FALSE(w.RestartShown());
    EXPECT_TRUE(Ads::InterstitialLauncher::IsInterstitialRequired());
    // Events reads the analytics file, which is complete once the runtime is gone. The scene
    // pointers in w must not be used after this.
    w.runtime.reset();
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"app_open", "CompleteLevel_1"}));
}

TEST(CommonHUD, TheCoinCounterShowsTheBalanceOverEveryScreen) {
    HudWorld w("coins");
    w.Begin();
    w.currency->AddCurrency(120, false);
    w.Relaunch();
    w.hud = w.runtime->FindObjectOfType<CommonHUD>(true);
    EXPECT_EQ(w.Coins(), "120");  // the saved balance at once, without counting

    // Drawn after every window but the loading screen and the questions asked over the game (pause,
    // settings, quit), so no screen's backdrop covers it; those cover it and its restart button.
    const Engine::Transform& hudPlace = w.hud->GetTransform();
    const std::set<std::string> over = {"LoadingWindow", "PauseWindow", "SettingsWindow", "QuitWindow"};
    for (auto* window : w.runtime->FindObjectsOfType<Ostrel::UI::WindowController>(true)) {
        const Engine::Transform& place = window->GetTransform();
        // Sibling indices compare only under one parent, where a higher index is drawn later, so
        // windows placed elsewhere are skipped.
        if (place.GetParent() == hudPlace.GetParent() && !over.contains(window->GetName())) {
            EXPECT_LT(place.GetSiblingIndex(), hudPlace.GetSiblingIndex()) << window->GetName();
        }
    }

    w.PassLoading();
    EXPECT_TRUE(w.CoinsShown()) << "beside the start window";
    w.TouchToStart();
    EXPECT_TRUE(w.CoinsShown()) << "in play";
    w.game->GameWin();
    w.Run(1.0);
    EXPECT_TRUE(w.CoinsShown()) << "over the victory";
    // Compared with the manager's balance instead of a fixed number, so the check holds whatever
    // the victory pays.
    EXPECT_EQ(w.Coins(), std::to_string(w.currency->CurrencyCount()));

    w.currency->AddCurrency(30, false);
    // Gives the counter time to count to the new balance; only the saved balance at launch is
    // expected at once.
    w.Run(1.2);
    EXPECT_EQ(w.Coins(), std::to_string(w.currency->CurrencyCount()));
    w.currency->DecreaseCurrency(50);
    w.Run(1.2);
    EXPECT_EQ(w.Coins(), std::to_string(w.currency->CurrencyCount()));

    w.Tap(w.Object("VictoryWindow/Content/AdditionalReward/Miss"));
    w.Run(1.1);
    w.TouchToStart();
    // Damage equal to the current health brings the defeat in one hit.
    w.game->HeroDamage(w.game->GetCurrentHealth());
    EXPECT_TRUE(w.CoinsShown()) << "over the defeat";
}

}  // namespace
