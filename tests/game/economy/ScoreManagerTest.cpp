/*
 * Plays scripted runs through the score, race and win flow and checks how points grow, move and
 * become coins. A hair adds its value times the combo to the running score; damage or the start of
 * the race banks that in the total. A win multiplies the total by the combo, and after half a
 * second of game time the total is paid out as coins and cleared. The tests call Begin on a new
 * ScoreWorld before they touch the score, then advance time by hand with RunFor, so the delay can
 * be checked from both sides.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "ScoreTestSupport.hpp"
#include "game/economy/SaturatingMath.hpp"

namespace {

using ScoreTest::ScoreWorld;

// The score each of `count` shaved hairs of value 50 adds, in a run without a break.
std::vector<int> RunOfHairs(ScoreWorld& w, int count) {
    std::vector<int> scored;
    for (int i = 0; i < count; ++i) {
        const int before = w.score->GetScoreCurrentValue();
        w.score->InteractGoods(50);
        scored.push_back(w.score->GetScoreCurrentValue() - before);
    }
    return scored;
}

struct ComboCase {
    int hairCountToCombo;
    std::vector<int> scored;
};

class ComboSteps : public testing::TestWithParam<ComboCase> {};

TEST_P(ComboSteps, TheHairCompletingAStepScoresAtTheRaisedCombo) {
    ScoreWorld w("combo" + std::to_string(GetParam().hairCountToCombo), GetParam().hairCountToCombo);
    w.Begin();
    EXPECT_EQ(RunOfHairs(w, static_cast<int>(GetParam().scored.size())), GetParam().scored);
}

// With a step of 3, hairs one and two score 50, and the third raises the combo first and so scores
// 50 x 2 = 100; the sixth gives 150 and the ninth 200. With a step of 1 the first hair is already
// at combo 2, so no 50 appears.
INSTANTIATE_TEST_SUITE_P(Score, ComboSteps,
                         testing::Values(ComboCase{3, {50, 50, 100, 100, 100, 150, 150, 150, 200}},
                                         ComboCase{1, {100, 150, 200, 250}}));

TEST(Score, ABreakBanksTheRunningScoreAndRestartsTheCombo) {
    ScoreWorld w("break");
    w.Begin();
    RunOfHairs(w, 4);  // 50 50 100 100
    EXPECT_EQ(w.score->GetCombo(), 2);
    // Dropping the events of the four hairs leaves only those of the break, whose order is
    // compared too.
    w.events.clear();
    w.score->InteractDamage();
    EXPECT_EQ(w.events, (std::vector<std::string>{"total", "current", "combo"}));
    EXPECT_EQ(w.score->GetScoreTotalValue(), 300);
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 0);
    EXPECT_EQ(w.score->GetCombo(), 1);
    // The counter restarted too: two hairs at combo 1, the third is the first at combo 2.
    EXPECT_EQ(RunOfHairs(w, 3), (std::vector<int>{50, 50, 100}));
    w.score->InteractDamage();
    EXPECT_EQ(w.score->GetScoreTotalValue(), 500);

    w.loading->LoadLevel();  // a new level clears everything
    EXPECT_EQ(w.score->GetScoreTotalValue(), 0);
    EXPECT_EQ(w.score->GetCombo(), 1);
}

struct ExchangeCase {
    const char* name;
    int banked;        // the running score when the race starts
    int gate;          // the last gate's multiplier, 0 for no gate passed
    int exchangeRate;  // read when paying
    // The total times the gate, divided by the rate and rounded down: 1234 x 3 / 10 gives 370. A
    // rate of 0 pays 0.
    int coins;
};

class Exchange : public testing::TestWithParam<ExchangeCase> {};

TEST_P(Exchange, VictoryMultipliesByTheComboAndPaysHalfASecondLater) {
    const ExchangeCase& c = GetParam();
    // A step of 100 keeps the single pickup at combo 1, so the running score equals banked. The
    // rate of 1 is replaced before the win; if it were used, rate10 would pay 1234 instead of 123.
    ScoreWorld w(std::string("exchange-") + c.name, 100, 1);
    w.Begin();
    w.score->InteractGoods(c.banked);
    w.game->RaceRoadStared();
    // The race starts at combo 0, which is why a win without a gate multiplies the total down to
    // nothing.
    EXPECT_EQ(w.score->GetCombo(), 0);
    EXPECT_EQ(w.score->GetScoreTotalValue(), c.banked);
    if (c.gate > 0)
        w.score->SetComboMultiplier(c.gate);
    w.combo->exchangeRate = c.exchangeRate;  // the rate counts as it stands when the coins are paid

    // No payment gives -1, so it tells "not paid yet" from a payment of 0, which two of the cases
    // expect to be announced.
    int credited = -1;
    w.currency->AddCurrencyEvent += [&](int count, bool animate) {
        credited = count;
        EXPECT_FALSE(animate);
    };
    w.game->GameWin();
    EXPECT_EQ(w.score->GetScoreTotalValue(), c.banked * c.gate);
    EXPECT_EQ(w.score->GetCombo(), 1);
    w.RunFor(0.45);
    EXPECT_EQ(credited, -1);
    EXPECT_EQ(w.currency->GetLastCollectedCount(), 0);
    w.RunFor(0.1);
    EXPECT_EQ(credited, c.coins);
    EXPECT_EQ(w.currency->GetLastCollectedCount(), c.coins);
    EXPECT_EQ(w.currency->CurrencyCount(), c.coins);
    EXPECT_EQ(w.score->GetScoreTotalValue(), 0);

    w.runtime.reset();
    ScoreWorld again(std::string("exchange-") + c.name, 100, 1, false);  // the coins were saved
    again.Begin();
    EXPECT_EQ(again.currency->CurrencyCount(), c.coins);
}

INSTANTIATE_TEST_SUITE_P(Score, Exchange,
                         testing::Values(ExchangeCase{"rate10", 1234, 1, 10, 123},
                                         ExchangeCase{"gate3", 1234, 3, 10, 370},
                                         ExchangeCase{"rate0", 1234, 1, 0, 0},
                                         ExchangeCase{"nogate", 1234, 0, 10, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Score, TheExchangeWaitsOnGameTime) {
    ScoreWorld w("gametime", 100, 10);
    w.Begin();
    w.score->InteractGoods(1000);
    w.game->RaceRoadStared();
    w.score->SetComboMultiplier(1);
    w.runtime->GetTime().SetTimeScale(0.5f);
    w.game->GameWin();
    w.RunFor(0.9);  // 0.45 s of game time
    EXPECT_EQ(w.currency->CurrencyCount(), 0);
    w.RunFor(0.2);
    EXPECT_EQ(w.currency->CurrencyCount(), 100);
}

TEST(Score, SumsStopAtTheIntLimits) {
    using Ostrel::Managers::SaturatingAdd;
    using Ostrel::Managers::SaturatingMul;
    using Ostrel::Managers::SaturatingSub;
    static_assert(SaturatingAdd(INT_MAX, 1) == INT_MAX);
    static_assert(SaturatingAdd(INT_MAX - 1, 1) == INT_MAX);
    static_assert(SaturatingAdd(INT_MIN, -1) == INT_MIN);
    // Operands of opposite sign cannot overflow, so this sum must come out exact and not clamped.
    static_assert(SaturatingAdd(INT_MAX, INT_MIN) == -1);
    static_assert(SaturatingSub(INT_MIN, 1) == INT_MIN);
    static_assert(SaturatingSub(0, INT_MIN) == INT_MAX);
    static_assert(SaturatingMul(INT_MAX, 2) == INT_MAX);
    static_assert(SaturatingMul(INT_MIN, -1) == INT_MAX);
    static_assert(SaturatingMul(INT_MIN, 2) == INT_MIN);
    // 46341 squared is 2147488281, just above INT_MAX, while 46340 is the largest int whose square
    // still fits.
    static_assert(SaturatingMul(46341, 46341) == INT_MAX);
    static_assert(SaturatingMul(46340, 46340) == 2147395600);

    ScoreWorld w("limits", 1000, 1);
    w.Begin();
    w.score->InteractGoods(INT_MAX);
    w.score->InteractGoods(INT_MAX);
    EXPECT_EQ(w.score->GetScoreCurrentValue(), INT_MAX);
    w.score->InteractDamage();
    w.score->InteractGoods(1);
    w.score->InteractDamage();
    EXPECT_EQ(w.score->GetScoreTotalValue(), INT_MAX);
    w.game->RaceRoadStared();
    w.score->SetComboMultiplier(5);
    w.game->GameWin();
    EXPECT_EQ(w.score->GetScoreTotalValue(), INT_MAX);
    w.RunFor(0.6);
    EXPECT_EQ(w.currency->CurrencyCount(), INT_MAX);
    w.currency->AddCurrency(INT_MAX, false);
    EXPECT_EQ(w.currency->CurrencyCount(), INT_MAX);
    EXPECT_EQ(w.currency->GetLastCollectedCount(), INT_MAX);
}

}  // namespace
