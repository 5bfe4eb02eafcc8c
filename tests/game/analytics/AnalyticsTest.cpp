/*
 * Plays short headless sessions through GameSceneWorld and compares the analytics events they
 * leave behind with an exact list. A test starts the world, drives the game by direct calls or
 * taps, and resets the runtime before it reads w.Events(), because the end of the session is what
 * writes the events still waiting. Waiting for the service's check puts app_open ahead of the
 * level events; without that wait the order is open. The level number is part of an event's name,
 * so the lists also pin down when the level counter moves on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../ui/GameSceneWorld.hpp"
#include "engine/core/Log.hpp"
#include "game/ui/LoseWindow.hpp"

namespace {

using HudTest::GameSceneWorld;
using Ostrel::Analytics::OstrelFirebaseAnalytics;
using Strings = std::vector<std::string>;

// Health to 0 and `extra` more hits after it, as obstacles that land while the player stops.
void Lose(GameSceneWorld& w, int extra = 0) {
    // Read once, before the loop: the hits lower the health, so a count taken again on each turn
    // would end the loop early. With a health of 3 and extra 2, five hits of 1 are dealt.
    const int hits = w.game->GetCurrentHealth() + extra;
    for (int i = 0; i < hits; ++i)
        w.game->HeroDamage(1);
}

// Returns void because ASSERT_NE leaves the function by a plain return. A failure ends this
// helper, not the test that called it.
void WaitForTheCheck(GameSceneWorld& w) {
    ASSERT_NE(w.Analytics(), nullptr);
    w.Analytics()->WaitForCheck();
}

TEST(AnalyticsSession, APlayedSessionWritesItsEventsInOrderWithTheLevelsPlayed) {
    GameSceneWorld w("session");
    w.Start();
    WaitForTheCheck(w);
    w.PassLoading();
    w.TouchToStart();
    w.game->GameWin();  // level 1 won: the victory reads 1 before the level moves on to 2
    EXPECT_EQ(w.Level(), 2);
    w.Run(3.0);
    w.Tap(w.Object("VictoryWindow/Content/AdditionalReward/Miss"));
    w.Run(1.1);
    w.TouchToStart();
    Lose(w, 2);  // more hits at 0 health: still one defeat
    w.Run(0.1);
    // Continue on the lose window is what gives Restart_2. The level stays at 2, so the next
    // defeat reads Defeat_2 again.
    w.Tap(w.Object("LoseWindow/Continue"));
    w.Run(1.1);
    w.TouchToStart();
    Lose(w);
    w.runtime.reset();  // the session ends; the service writes what waits

    EXPECT_EQ(w.Events(), (Strings{"app_open", "CompleteLevel_1", "Defeat_2", "Restart_2", "Defeat_2"}));
}

TEST(AnalyticsSession, ACrashMidWriteLeavesEveryEarlierLineReadable) {
    GameSceneWorld w("crash");
    w.Start();
    WaitForTheCheck(w);
    w.game->GameWin();  // not saved yet: the next session plays level 1 again
    // The first session has to end here, so that its own lines are complete before the torn one is
    // put after them.
    w.runtime.reset();
    {
        // The process died half-way through a line.
        std::ofstream out(w.folder / "analytics.jsonl", std::ios::app | std::ios::binary);
        // No closing quote, brace or line break follows. The next session adds to the same file,
        // and its app_open must not be lost by being joined to this fragment.
        out << R"({"time": "2026-12-24T08:00:00.000Z", "session": "x", "event": "Defe)";
    }
    w.Start();
    WaitForTheCheck(w);
    w.game->GameWin();
    w.runtime.reset();

    EXPECT_EQ(w.Events(), (Strings{"app_open", "CompleteLevel_1", "app_open", "CompleteLevel_1"}));
}

TEST(AnalyticsEvents, NothingIsSentBeforeThePrivacyPolicyIsAccepted) {
    GameSceneWorld w("gate");
    w.policyAccepted = false;
    w.Start();
    w.PassLoading();
    // This win and the defeat after it happen while the gate is closed. Neither is in the final
    // list, so such events are dropped and not kept for later.
    w.game->GameWin();
    Lose(w);
    auto* analytics = OstrelFirebaseAnalytics::Instance();
    ASSERT_NE(analytics, nullptr);
    EXPECT_FALSE(analytics->IsConfigured());

    // The gate stores the acceptance: the service starts with the next event.
    w.runtime->GetPreferences().SetInt(OstrelFirebaseAnalytics::PrivacyPolicyAcceptedKey, 1);
    analytics->SendLogRestartLevel(2);
    EXPECT_TRUE(analytics->IsConfigured());
    w.runtime.reset();
    // The event and the check's app-open race each other; both are kept.
    Strings events = w.Events();
    // Sorting compares bytes, and capitals come before small letters, so Restart_2 stands before
    // app_open.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (Strings{"Restart_2", "app_open"}));
}

TEST(AnalyticsEvents, ALevelEventWritesItsGreenLineAndSendsItsName) {
    GameSceneWorld w("lines");
    w.Start();
    WaitForTheCheck(w);
    auto* analytics = OstrelFirebaseAnalytics::Instance();
    ASSERT_NE(analytics, nullptr);
    Engine::LogCapture log;
    analytics->SendLogLevelCompleted(3);
    analytics->SendLogFailedLevel(3);
    analytics->SendLogRestartLevel(3);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "<color=green>[Analytic]_CompleteLevel_3</color>"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "<color=green>[Analytic]_Defeat_3</color>"));
    // The log line says RestartLevel_3 while the event sent is Restart_3; the two names differ for
    // this event alone.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "<color=green>[Analytic]_RestartLevel_3</color>"));
    w.runtime.reset();
    EXPECT_EQ(w.Events(), (Strings{"app_open", "CompleteLevel_3", "Defeat_3", "Restart_3"}));
}

TEST(AnalyticsEvents, AFailedCheckSendsNoAppOpenButTheLevelEventsStillGo) {
    GameSceneWorld w("failed");
    w.forcedStatus = Services::DependencyStatus::UnavailableMissing;
    w.Start();
    WaitForTheCheck(w);
    w.game->GameWin();
    w.runtime.reset();
    // The check's result decides about app_open and nothing else: the win is still written.
    EXPECT_EQ(w.Events(), (Strings{"CompleteLevel_1"}));
}

TEST(AnalyticsEvents, TheKeptObjectOutlivesAReloadOfItsSceneAndTheAppOpensOnce) {
    GameSceneWorld w("kept");
    w.Start();
    WaitForTheCheck(w);
    OstrelFirebaseAnalytics* first = OstrelFirebaseAnalytics::Instance();
    w.runtime->LoadScene(0);
    w.platform.Step(*w.runtime, 0.02);
    w.Run(0.1);
    w.Find();
    // One object, at the same address as before the reload: the scene's new copy neither replaced
    // the kept one nor stayed beside it.
    EXPECT_EQ(w.runtime->FindObjectsOfType<OstrelFirebaseAnalytics>(true).size(), 1u);
    EXPECT_EQ(OstrelFirebaseAnalytics::Instance(), first);
    w.game->GameWin();
    w.runtime.reset();
    EXPECT_EQ(w.Events(), (Strings{"app_open", "CompleteLevel_1"}));
}

}  // namespace
