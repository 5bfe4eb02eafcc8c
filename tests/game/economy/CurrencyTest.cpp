/*
 * Covers the currency manager, which changes, saves and announces the balance, and the panel,
 * which counts a label towards a target. The manager's tests read the save file itself, also from
 * inside event handlers, which fixes the order: balance, file, event. The panel's tests stop the
 * game clock and step real time by 10 ms, checking the label shortly before and shortly after the
 * moment a count should end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ScoreTestSupport.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/economy/CurrencyPanel.hpp"
#include "game/foundation/LocalSaveProvider.hpp"

namespace {

using Ostrel::Managers::CurrencySystem::CurrencyPanel;
using ScoreTest::ScoreWorld;

// Goes to the file and not to the manager, so it shows what a restart would find. A missing file
// or key makes the JSON library throw, which fails the test.
int SavedBalance(const ScoreWorld& w) {
    std::ifstream in(w.folder / Ostrel::SaveServices::LocalSaveProvider::FileName);
    const auto j = nlohmann::json::parse(in);
    return j.at("States").at("Ostrel.Managers.CurrencySystem.CurrencyManager").at("CurrencyCount").get<int>();
}

TEST(Currency, CreditsAndDebitsAreSavedAtOnceAndAnnounced) {
    ScoreWorld w("currency");
    w.Begin();
    EXPECT_EQ(w.currency->CurrencyCount(), 0);  // first start, no save file before
    EXPECT_EQ(SavedBalance(w), 0);

    std::vector<std::pair<int, bool>> added;
    std::vector<int> decreased;
    // This event carries the amount credited, while the one for a decrease carries the balance
    // that is left.
    w.currency->AddCurrencyEvent += [&](int count, bool animate) {
        added.emplace_back(count, animate);
        EXPECT_EQ(SavedBalance(w), w.currency->CurrencyCount());  // written before the event
    };
    w.currency->DecreaseCurrencyEvent += [&](int balance) {
        decreased.push_back(balance);
        EXPECT_EQ(SavedBalance(w), balance);
    };
    w.currency->AddCurrency(30, false);
    w.currency->AddCurrency(12, true);
    w.currency->DecreaseCurrency(50);  // not bounded by 0: the shop checks the price first
    EXPECT_EQ(added, (std::vector<std::pair<int, bool>>{{30, false}, {12, true}}));
    EXPECT_EQ(decreased, std::vector<int>{-8});
    // 0 + 30 + 12 - 50 is -8, while the amount collected counts the credits alone: 30 + 12 is 42.
    EXPECT_EQ(w.currency->CurrencyCount(), -8);
    EXPECT_EQ(w.currency->GetLastCollectedCount(), 42);  // debits are not earnings

    w.game->StartGame();
    EXPECT_EQ(w.currency->GetLastCollectedCount(), 0);
}

TEST(Currency, TheAmountHeldBackIsPaidWhenTheNextLoadFinishes) {
    ScoreWorld w("afterload");
    w.Begin();
    std::vector<std::pair<int, bool>> added;
    w.currency->AddCurrencyEvent += [&](int count, bool animate) { added.emplace_back(count, animate); };

    w.loading->LoadLevel();  // nothing held back: no credit, no event
    w.RunFor(4.0);
    EXPECT_TRUE(added.empty());

    w.currency->SetCurrencyCountAfterLoad(70);
    const float loadTime = w.loading->GetLoadingDuration();
    w.loading->LoadLevel();
    // Stops 0.1 s before the load ends; the next 0.2 s run to 0.1 s past it, so the credit has to
    // fall in between.
    w.RunFor(loadTime - 0.1);
    EXPECT_TRUE(added.empty());  // not before the load has finished
    w.RunFor(0.2);
    EXPECT_EQ(added, (std::vector<std::pair<int, bool>>{{70, true}}));
    // Cleared once paid, or the next load would pay the 70 again.
    EXPECT_EQ(w.currency->CurrencyCountAfterLoad(), 0);
    EXPECT_EQ(SavedBalance(w), 70);

    w.currency->SetCurrencyCountAfterLoad(5);  // a game start clears it unpaid
    w.game->StartGame();
    EXPECT_EQ(w.currency->CurrencyCountAfterLoad(), 0);
}

// A panel on a label, with the game clock stopped: the counting runs on real time.
struct PanelWorld : ScoreWorld {
    CurrencyPanel* panel = nullptr;
    Engine::RichText* label = nullptr;

    explicit PanelWorld(const std::string& name) : ScoreWorld(name) {
        // Begin has to come first, since the counter object is created in the runtime.
        Begin();
        auto& object = runtime->CreateObject("Counter");
        label = &object.AddComponent<Engine::RichText>();
        panel = &object.AddComponent<CurrencyPanel>();
        panel->currencyCounterText = label;
        runtime->GetTime().SetTimeScale(0.0f);
        // A frame of no length lets the new panel start without using up any of the time the tests
        // measure.
        Step(0.0);
    }
    int Shown() const { return std::stoi(label->GetText()); }
    // Runs `seconds` of real time in steps of 10 ms and returns the values shown after each.
    std::vector<int> Run(double seconds) {
        std::vector<int> shown;
        // Adding 0.5 rounds to the nearest step. 0.29 * 100 is slightly below 29 in binary and
        // would otherwise be cut to 28.
        for (int i = 0; i < static_cast<int>(seconds * 100.0 + 0.5); ++i) {
            Step(0.01);
            shown.push_back(Shown());
        }
        return shown;
    }
};

// Equal neighbours are allowed, since the label may show the same whole number after two steps. An
// empty list or a single value counts as monotonic.
bool Monotonic(const std::vector<int>& v, bool up) {
    for (std::size_t i = 1; i < v.size(); ++i)
        if (up ? v[i] < v[i - 1] : v[i] > v[i - 1])
            return false;
    return true;
}

TEST(CurrencyPanel, CountsOnRealTimeAfterADelayForAtMostASecond) {
    PanelWorld w("panel-up");
    w.panel->Init(0);
    EXPECT_EQ(w.label->GetText(), "0");
    // At 500 a second this would take 2 s, so the limit of one second applies: the count ends 1.1
    // s after this call, delay included.
    w.panel->Repaint(1000);
    const std::vector<int> delay = w.Run(0.1);
    EXPECT_EQ(delay, std::vector<int>(delay.size(), 0));
    const std::vector<int> counting = w.Run(0.99);
    EXPECT_TRUE(Monotonic(counting, true));
    EXPECT_GT(counting.front(), 0);
    EXPECT_LT(counting.back(), 1000);
    w.Run(0.02);
    EXPECT_EQ(w.Shown(), 1000);
    EXPECT_EQ(w.panel->GetShownAmount(), 1000);
}

TEST(CurrencyPanel, CountsDownOverTheDifferenceAtFiveHundredASecond) {
    PanelWorld w("panel-down");
    w.panel->Init(100);
    w.panel->Repaint(40);  // 60 units: 0.12 s after the 0.1 s delay
    w.Run(0.1);
    EXPECT_EQ(w.Shown(), 100);
    // 0.09 s at 500 a second is 45 units, so about 55 is shown. The 0.04 s after that pass the end
    // at 0.12 s.
    const std::vector<int> counting = w.Run(0.09);
    EXPECT_TRUE(Monotonic(counting, false));
    EXPECT_GT(counting.back(), 40);
    w.Run(0.04);
    EXPECT_EQ(w.Shown(), 40);
}

TEST(CurrencyPanel, ANewTargetCountsOnFromTheValueShown) {
    PanelWorld w("panel-retarget");
    w.panel->Init(0);
    w.panel->Repaint(200);  // 0.4 s
    w.Run(0.3);
    const int shown = w.Shown();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 200);
    w.panel->Repaint(300);
    EXPECT_EQ(w.Shown(), shown);
    // The delay starts again with the new target. If about 100 is shown, 200 are left, which takes
    // 0.4 s: this runs 0.48 s, and the 0.03 s below pass the end at 0.5 s.
    const std::vector<int> counting = w.Run(0.1 + (300.0 - shown) / 500.0 - 0.02);
    EXPECT_TRUE(Monotonic(counting, true));
    EXPECT_GE(counting.front(), shown);
    EXPECT_LT(counting.back(), 300);
    w.Run(0.03);
    EXPECT_EQ(w.Shown(), 300);
}

TEST(CurrencyPanel, RepaintingTheShownValueLeavesARunningCountAlone) {
    PanelWorld w("panel-same");
    w.panel->Init(5);
    w.panel->Repaint(5);
    w.Run(0.3);
    EXPECT_EQ(w.Shown(), 5);

    w.panel->Repaint(205);  // 0.1 s delay, then 0.4 s
    w.Run(0.3);
    // About 105 is shown here, 0.2 s into the count. Taken as a new target, it would stop the
    // count there; restarting the delay would make it end late. The end stays at 0.5 s, between
    // the checks at 0.49 s and 0.51 s.
    w.panel->Repaint(w.Shown());
    w.Run(0.19);
    EXPECT_LT(w.Shown(), 205);
    w.Run(0.02);
    EXPECT_EQ(w.Shown(), 205);  // on the first count's own time
}

}  // namespace
