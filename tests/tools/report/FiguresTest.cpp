/*
 * Checks the arithmetic behind the report in two layers. The first tests feed short lists of
 * numbers to SpreadOf and Tally and compare quartiles, extremes and counts. The ComputeFigures
 * tests then read the small results fixture afresh through SmallResults, compute the figures from
 * it and look profiles up by name through ProfileIndex. Expected values are written out as
 * constants, so a change to the fixture's CSV files means working them out again. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "tests/tools/report/ResultsFolder.hpp"
#include "tools/sim/report/Figures.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace {

using namespace Sim;

// An ASSERT cannot be used in a function that returns a value, so a failed read is recorded with
// its message and an empty Results goes back to the caller.
Results SmallResults() {
    std::string error;
    auto results = ReadResults(ReportTests::kSmallResults, &error);
    EXPECT_TRUE(results) << error;
    return results ? *results : Results{};
}

// The index found in the meta data is used on figures.profiles too, so ComputeFigures must keep
// the profiles in the order of meta.profiles. An unknown name is recorded as a failure and gives
// 0.
int ProfileIndex(const Results& results, const std::string& name) {
    for (std::size_t i = 0; i < results.meta.profiles.size(); ++i) {
        if (results.meta.profiles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no profile " << name;
    return 0;
}

TEST(SpreadOf, MedianAndQuartilesInterpolateBetweenSortedValues) {
    struct Case {
        std::vector<double> values;
        std::size_t count;
        double median, p25, p75, min, max;
    };
    // A quartile lies at position p * (n - 1) of the sorted values, counted from 0. For 1, 2, 3, 4
    // the lower one is at 0.75, which gives 1.75; for 10, 10, 10, 70 the upper one is at 2.25,
    // which gives 10 + 0.25 * 60 = 25. No values at all give zeros, not NaN.
    for (const Case& c :
         {Case{{}, 0, 0, 0, 0, 0, 0}, Case{{5}, 1, 5, 5, 5, 5, 5}, Case{{3, 1, 2}, 3, 2, 1.5, 2.5, 1, 3},
          Case{{4, 1, 3, 2}, 4, 2.5, 1.75, 3.25, 1, 4}, Case{{10, 10, 10, 70}, 4, 10, 10, 25, 10, 70}}) {
        const Spread s = SpreadOf(c.values);
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(s.count, c.count);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.p25, c.p25);
        EXPECT_DOUBLE_EQ(s.p75, c.p75);
        EXPECT_DOUBLE_EQ(s.min, c.min);
        EXPECT_DOUBLE_EQ(s.max, c.max);
    }
}

// The tally keeps how often each value comes, and gives the very figures SpreadOf gives for the
// values themselves: the report of a run is the same whether its rows were held or tallied.
TEST(Tally, GivesTheSpreadOfTheValuesItCounted) {
    std::vector<std::vector<double>> sets = {
        {}, {7}, {3, 1, 2}, {4, 1, 3, 2}, {10, 10, 10, 70}, {0.1, 0.2, 0.1}};
    // The fixed start makes the sequence the same in each run. It carries on from one size to the
    // next, so the three sets do not begin alike.
    std::uint64_t x = 12345;
    for (const std::size_t size : {5u, 64u, 1001u}) {
        std::vector<double> values;
        for (std::size_t i = 0; i < size; ++i) {
            // Unsigned arithmetic wraps at 2^64, which this generator relies on.
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            // The shift leaves the top 10 bits, so there are at most 1024 different values and the
            // set of 1001 must count repeats. Dividing by 7 gives fractions that a double cannot
            // hold exactly.
            values.push_back(static_cast<double>(x >> 54) / 7.0);  // many repeats
        }
        sets.push_back(values);
    }
    for (const auto& values : sets) {
        SCOPED_TRACE(testing::PrintToString(values.size()) + " values");
        Tally tally;
        for (const double v : values) {
            tally.Add(v);
        }
        const Spread held = SpreadOf(values);
        const Spread tallied = tally.Summary();
        // EXPECT_EQ on doubles asks for exact equality, so the tally has to interpolate with the
        // same rounding as SpreadOf; a result that differs in the last bit fails.
        EXPECT_EQ(tallied.count, held.count);
        EXPECT_EQ(tallied.median, held.median);
        EXPECT_EQ(tallied.p25, held.p25);
        EXPECT_EQ(tallied.p75, held.p75);
        EXPECT_EQ(tallied.min, held.min);
        EXPECT_EQ(tallied.max, held.max);
    }
}

TEST(ComputeFigures, PerLevelWinRatesTriesAndCoinsOfTheFixture) {
    const Results results = SmallResults();
    const Figures figures = ComputeFigures(results);
    // With two careers, a first-try rate of 0.5 means that one of them won at once. The win rate
    // counts all tries: two wins in five tries give 0.4, and 5 / 2 = 2.5 tries per win. A
    // worstSector of -1 stands for a level without defeats, since 0 is a real sector.
    struct Case {
        const char* profile;
        int level;
        double firstTryWinRate, winRate, triesPerWin, medianCoins;
        int worstSector;
    };
    // Worked out by hand from attempts.csv; the coins are those after each career's last try at the
    // level (after the shop), and a tie of sectors names the first.
    for (const Case& c : {
             Case{"new", 1, 1.0, 1.0, 1.0, 35, -1},
             Case{"new", 2, 0.5, 2.0 / 3, 1.5, 80, 2},
             Case{"new", 3, 0.0, 0.4, 2.5, 35, 1},
             Case{"new", 4, 0.5, 2.0 / 3, 1.5, 50, 2},
             Case{"casual", 1, 0.5, 2.0 / 3, 1.5, 40, 0},
             Case{"casual", 2, 0.5, 0.5, 2.0, 90, 2},
             Case{"casual", 3, 0.0, 0.5, 2.0, 50, 2},
             Case{"casual", 4, 1.0, 1.0, 1.0, 25, -1},
             Case{"expert", 2, 1.0, 1.0, 1.0, 10, -1},
             Case{"expert", 3, 0.5, 2.0 / 3, 1.5, 45, 5},
             Case{"expert", 4, 1.0, 1.0, 1.0, 80, -1},
         }) {
        SCOPED_TRACE(std::string(c.profile) + " level " + std::to_string(c.level));
        const LevelFigures* level =
            figures.profiles[static_cast<std::size_t>(ProfileIndex(results, c.profile))].Level(c.level);
        // Level gives a null pointer for a level without figures, so the test must stop here
        // before reading through it.
        ASSERT_NE(level, nullptr);
        EXPECT_DOUBLE_EQ(level->firstTryWinRate, c.firstTryWinRate);
        EXPECT_DOUBLE_EQ(level->winRate, c.winRate);
        EXPECT_DOUBLE_EQ(level->triesPerWin, c.triesPerWin);
        EXPECT_DOUBLE_EQ(level->medianCoins, c.medianCoins);
        EXPECT_EQ(level->worstSector, c.worstSector);
        EXPECT_EQ(level->careers, 2);
    }
    EXPECT_EQ(figures.lastLevel, 4);
    // Level 4 is the last one in the data; asking beyond it yields null and not an empty record.
    EXPECT_EQ(figures.profiles[0].Level(5), nullptr);
}

TEST(ComputeFigures, HairsPerTryAndGatesAndBonusPerWin) {
    const Results results = SmallResults();
    const Figures figures = ComputeFigures(results);
    // The divisors differ by column. Casual level 2 has four tries, so 2.5 hairs missed means 10
    // in all, while its gate multiplier of 4 is averaged over the two wins only. Expert level 3
    // shows the same with three tries: 8 / 3 missed.
    struct Case {
        const char* profile;
        int level;
        double shaved, missed, gate, bonus, coinsEarned;
    };
    // Casual level 2: a win, two defeats and a win; defeats count for hairs but not for gates.
    for (const Case& c : {Case{"new", 1, 45, 3, 3, 10, 35}, Case{"casual", 2, 33, 2.5, 4, 20, 50},
                          Case{"expert", 3, 45, 8.0 / 3, 2, 30, 85}}) {
        SCOPED_TRACE(std::string(c.profile) + " level " + std::to_string(c.level));
        const LevelFigures* level =
            figures.profiles[static_cast<std::size_t>(ProfileIndex(results, c.profile))].Level(c.level);
        ASSERT_NE(level, nullptr);
        EXPECT_DOUBLE_EQ(level->hairsShaved, c.shaved);
        EXPECT_DOUBLE_EQ(level->hairsMissed, c.missed);
        EXPECT_DOUBLE_EQ(level->gateMultiplier, c.gate);
        EXPECT_DOUBLE_EQ(level->raceBonus, c.bonus);
        EXPECT_DOUBLE_EQ(level->coinsEarned, c.coinsEarned);
    }
}

TEST(ComputeFigures, DefeatsBySectorCountEveryDefeatOfAProfile) {
    const Results results = SmallResults();
    const Figures figures = ComputeFigures(results);
    // The index is the sector, counted from 0: one defeat in sector 1, three in sector 2, one in
    // sector 4. Each expected list ends at a sector that has defeats, so the lists differ in
    // length.
    EXPECT_EQ(figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "new"))].defeatsBySector,
              (std::vector<std::int64_t>{0, 1, 3, 0, 1}));
    EXPECT_EQ(figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "casual"))].defeatsBySector,
              (std::vector<std::int64_t>{1, 0, 3, 1}));
    EXPECT_EQ(figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "expert"))].defeatsBySector,
              (std::vector<std::int64_t>{0, 0, 0, 0, 0, 1}));
    // The total agrees with the list above: 1 + 0 + 3 + 1 = 5.
    EXPECT_EQ(figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "casual"))].defeats, 5);
    // The count covers all profiles: expert's defeat in sector 5 makes it 6, though the other
    // lists are shorter.
    EXPECT_EQ(figures.sectors, 6);
}

TEST(ComputeFigures, TimeToOwnEverySkinLeavesOutTheCareersThatNeverDid) {
    const Results results = SmallResults();
    const Figures figures = ComputeFigures(results);
    const ProfileFigures& newPlayer =
        figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "new"))];
    // One of the two careers never owned all skins. It is counted apart, because its -1 in the
    // file would otherwise pull the median down.
    EXPECT_EQ(newPlayer.allSkinsLevel.count, 1u);
    EXPECT_EQ(newPlayer.neverAllSkins, 1);
    EXPECT_DOUBLE_EQ(newPlayer.allSkinsLevel.median, 4);
    EXPECT_DOUBLE_EQ(newPlayer.allSkinsMinutes.median, 348.75 / 60);
    const ProfileFigures& expert =
        figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "expert"))];
    EXPECT_EQ(expert.neverAllSkins, 0);
    // The careers got there at levels 3 and 4, so the median is 3.5 and the lower quartile 3 +
    // 0.25 * 1 = 3.25.
    EXPECT_DOUBLE_EQ(expert.allSkinsLevel.median, 3.5);
    EXPECT_DOUBLE_EQ(expert.allSkinsLevel.p25, 3.25);
    EXPECT_DOUBLE_EQ(expert.allSkinsMinutes.min, 149.5 / 60);
    EXPECT_DOUBLE_EQ(expert.allSkinsMinutes.max, 248.25 / 60);
    const ProfileFigures& casual =
        figures.profiles[static_cast<std::size_t>(ProfileIndex(results, "casual"))];
    // The file holds seconds and the figures minutes: (291.5 + 344.75) / 2 = 318.125 s, about 5.3
    // minutes.
    EXPECT_DOUBLE_EQ(casual.allSkinsMinutes.median, (291.5 + 344.75) / 2 / 60);
    EXPECT_DOUBLE_EQ(casual.adsSeen.median, 3.5);
}

TEST(ComputeFigures, StandoutsLieStrictlyBeyondTheirThresholds) {
    const Results results = SmallResults();
    struct Case {
        ReportOptions options;
        std::vector<std::pair<int, bool>> expected;  // level, too hard
    };
    // Both comparisons are strict. At 0.51 casual's levels 1 and 2, won half the time, join the
    // hard ones; below 0.0 nothing can lie, and new's level 1 at exactly 1.0 is not above 1.0. A
    // level may be listed twice, as level 1 is in the second case. An unknown profile name yields
    // no standouts for its side.
    const std::vector<Case> cases = {
        // The casual player wins levels 1 and 2 on the first try exactly half the time: not below 50%.
        {ReportOptions{}, {{3, true}, {1, false}}},
        {ReportOptions{"casual", 0.51, "new", 0.95}, {{1, true}, {2, true}, {3, true}, {1, false}}},
        {ReportOptions{"casual", 0.0, "new", 1.0}, {}},
        {ReportOptions{"casual", 0.5, "new", 0.49}, {{3, true}, {1, false}, {2, false}, {4, false}}},
        {ReportOptions{"nobody", 0.5, "expert", 0.9}, {{1, false}, {2, false}, {4, false}}},
    };
    for (const Case& c : cases) {
        const Figures figures = ComputeFigures(results, c.options);
        std::vector<std::pair<int, bool>> got;
        for (const Standout& s : figures.standouts) {
            got.emplace_back(static_cast<int>(s.level), s.tooHard);
        }
        // Comparing the whole vectors checks the order as well: the too hard levels come first,
        // then the too easy ones, each by rising level.
        EXPECT_EQ(got, c.expected) << c.options.hardProfile << " below " << c.options.hardBelow << ", "
                                   << c.options.easyProfile << " above " << c.options.easyAbove;
    }
    // An index of -1 marks a profile that the results do not have.
    EXPECT_EQ(ComputeFigures(results, {"nobody", 0.5, "new", 0.95}).hardProfile, -1);
}

}  // namespace
