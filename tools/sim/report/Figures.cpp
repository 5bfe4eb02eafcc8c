/*
 * Reduces the rows of a run to figures per profile and per level, and picks out the levels that
 * are too hard or too easy. ComputeFigures goes over the attempt rows once to collect counts and
 * sums, turns the sums into rates and means, then does the same for the career rows with SpreadOf.
 * The standouts come last because they compare the finished first-try win rates with the limits in
 * the options. Level looks up one level in the sorted list that ComputeFigures leaves behind.
 */
#include "tools/sim/report/Figures.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace Sim {
namespace {

// Interpolates between the two nearest values. For 10, 20, 30, 40 and q = 0.25 the position is
// 0.25 * 3 = 0.75, which gives 10 + 10 * 0.75 = 17.5. `sorted` must not be empty, or size() - 1
// wraps around.
double QuantileOfSorted(const std::vector<double>& sorted, double q) {
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    // At q = 1 `below` is already the last index, so the next one is held inside the vector.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

// A zero whole gives 0 and not a division by zero. So a triesPerWin of 0 means that the level was
// never won.
double Ratio(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// Gives -1 for a name that is not in the run, which makes `collect` below skip that profile.
int ProfileNamed(const RunMeta& meta, const std::string& name) {
    for (std::size_t i = 0; i < meta.profiles.size(); ++i) {
        if (meta.profiles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// Takes its own copy because it sorts the values. An empty list returns with count 0 and the other
// fields at their defaults, so check the count before using them.
Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    spread.count = values.size();
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.median = QuantileOfSorted(values, 0.5);
    spread.p25 = QuantileOfSorted(values, 0.25);
    spread.p75 = QuantileOfSorted(values, 0.75);
    spread.min = values.front();
    spread.max = values.back();
    return spread;
}

// The binary search needs `levels` in ascending order, which ComputeFigures ensures by filling it
// from a std::map. Gives null for a level without attempts; the pointer is valid only until
// `levels` changes.
const LevelFigures* ProfileFigures::Level(std::int64_t level) const {
    const auto it = std::lower_bound(levels.begin(), levels.end(), level,
                                     [](const LevelFigures& l, std::int64_t n) { return l.level < n; });
    return it != levels.end() && it->level == level ? &*it : nullptr;
}

// Each row's profile must be an index into meta.profiles, and a defeat's sector must not be
// negative, because both are used as vector indexes.
Figures ComputeFigures(const Results& results, const ReportOptions& options) {
    Figures figures;
    const std::size_t profileCount = results.meta.profiles.size();
    figures.profiles.resize(profileCount);

    // Per profile and level: the counts, and per career the coins after its last attempt there.
    struct LastAttempt {
        // Starts at 0 so that the first real attempt, numbered from 1, replaces it.
        std::int64_t attempt = 0;
        std::int64_t coins = 0;
    };
    // These are indexed by profile and then keyed by level; `coins` goes on to career and
    // `sectorDefeats` to sector. The ascending order of the maps matters: it sorts the levels and
    // settles ties between sectors.
    std::vector<std::map<std::int64_t, LevelFigures>> levels(profileCount);
    std::vector<std::map<std::int64_t, std::map<std::int64_t, LastAttempt>>> coins(profileCount);
    std::vector<std::map<std::int64_t, std::map<std::int64_t, std::int64_t>>> sectorDefeats(profileCount);

    for (const AttemptRow& row : results.attempts) {
        ProfileFigures& profile = figures.profiles[static_cast<std::size_t>(row.profile)];
        LevelFigures& level = levels[static_cast<std::size_t>(row.profile)][row.level];
        level.level = row.level;
        ++level.attempts;
        // Sums until the counts are known; made into means below.
        level.hairsShaved += static_cast<double>(row.hairsShaved);
        level.hairsMissed += static_cast<double>(row.hairsMissed);
        level.coinsEarned += static_cast<double>(row.coinsEarned);
        // Summed over wins only, as these two are later divided by the number of wins.
        if (row.won) {
            level.gateMultiplier += static_cast<double>(row.gateMultiplier);
            level.raceBonus += row.raceBonus;
        }
        ++profile.attempts;
        if (row.attempt == 1) {
            ++level.firstTries;
        }
        if (row.won) {
            ++level.wins;
            ++profile.wins;
            if (row.attempt == 1) {
                ++level.firstWins;
            }
        } else {
            ++level.defeats;
            ++profile.defeats;
            const auto sector = static_cast<std::size_t>(row.defeatSector);
            // Grows to the highest sector seen: sector 3 on a vector of two gives four entries,
            // the new ones starting at 0.
            if (profile.defeatsBySector.size() <= sector) {
                profile.defeatsBySector.resize(sector + 1, 0);
            }
            ++profile.defeatsBySector[sector];
            ++sectorDefeats[static_cast<std::size_t>(row.profile)][row.level][row.defeatSector];
            figures.sectors = std::max(figures.sectors, row.sectorCount);
        }
        LastAttempt& last = coins[static_cast<std::size_t>(row.profile)][row.level][row.career];
        // Keeps the highest attempt number, so the rows need not be sorted. Attempts 1, 2, 3 with
        // 50, 80 and 120 coins leave 120.
        if (row.attempt >= last.attempt) {
            last = {row.attempt, row.coinsTotal};
        }
        figures.lastLevel = std::max(figures.lastLevel, row.level);
    }

    for (std::size_t p = 0; p < profileCount; ++p) {
        ProfileFigures& profile = figures.profiles[p];
        for (auto& [number, level] : levels[p]) {
            // With 40 attempts and 10 wins, winRate is 0.25 and triesPerWin is 4.
            level.firstTryWinRate = Ratio(level.firstWins, level.firstTries);
            level.winRate = Ratio(level.wins, level.attempts);
            level.triesPerWin = Ratio(level.attempts, level.wins);
            std::vector<double> inHand;
            for (const auto& [career, last] : coins[p][number]) {
                inHand.push_back(static_cast<double>(last.coins));
            }
            // `coins` has one entry per career, so this counts the careers that tried the level,
            // not their attempts.
            level.careers = static_cast<std::int64_t>(inHand.size());
            const double tries = static_cast<double>(level.attempts);
            // A level never won has sums of 0 for the win-only fields; dividing by 1 keeps them 0,
            // where 0 / 0 would give NaN.
            const double wins = static_cast<double>(std::max<std::int64_t>(level.wins, 1));
            level.hairsShaved /= tries;
            level.hairsMissed /= tries;
            level.gateMultiplier /= wins;
            level.raceBonus /= wins;
            // Divided by careers, not attempts: one career earning 30 and 50 and another earning
            // 40 give 120 / 2 = 60, the mean a career takes from the level.
            level.coinsEarned /= static_cast<double>(level.careers);
            level.medianCoins = SpreadOf(std::move(inHand)).median;
            std::int64_t most = 0;
            for (const auto& [sector, count] : sectorDefeats[p][number]) {
                // Only a strictly larger count replaces the leader, so on a tie the lowest sector
                // stays. Without defeats worstSector keeps its default.
                if (count > most) {
                    most = count;
                    level.worstSector = sector;
                }
            }
            profile.levels.push_back(level);
        }
    }

    std::vector<std::vector<double>> allSkinsLevel(profileCount), allSkinsMinutes(profileCount),
        levelsWon(profileCount), ads(profileCount), minutes(profileCount), coinsEnd(profileCount);
    for (const CareerRow& row : results.careers) {
        const auto p = static_cast<std::size_t>(row.profile);
        ++figures.profiles[p].careers;
        // Careers that never owned all skins are counted apart and kept out of both spreads, so
        // those medians describe only the careers that got there.
        if (row.allSkinsLevel > 0) {
            allSkinsLevel[p].push_back(static_cast<double>(row.allSkinsLevel));
            allSkinsMinutes[p].push_back(row.allSkinsSeconds / 60.0);
        } else {
            ++figures.profiles[p].neverAllSkins;
        }
        levelsWon[p].push_back(static_cast<double>(row.levelsWon));
        ads[p].push_back(static_cast<double>(row.adsSeen));
        minutes[p].push_back(row.seconds / 60.0);
        coinsEnd[p].push_back(static_cast<double>(row.coinsEnd));
    }
    for (std::size_t p = 0; p < profileCount; ++p) {
        ProfileFigures& profile = figures.profiles[p];
        profile.allSkinsLevel = SpreadOf(std::move(allSkinsLevel[p]));
        profile.allSkinsMinutes = SpreadOf(std::move(allSkinsMinutes[p]));
        profile.levelsWon = SpreadOf(std::move(levelsWon[p]));
        profile.adsSeen = SpreadOf(std::move(ads[p]));
        profile.careerMinutes = SpreadOf(std::move(minutes[p]));
        profile.coinsEnd = SpreadOf(std::move(coinsEnd[p]));
    }

    figures.hardProfile = ProfileNamed(results.meta, options.hardProfile);
    figures.easyProfile = ProfileNamed(results.meta, options.easyProfile);
    // Adds the levels of one profile whose first-try win rate is strictly past the limit; a rate
    // equal to the limit does not stand out.
    const auto collect = [&](int profile, bool tooHard) {
        if (profile < 0) {
            return;
        }
        for (const LevelFigures& level : figures.profiles[static_cast<std::size_t>(profile)].levels) {
            // Without a first try the rate is 0 only because Ratio had nothing to divide by, and
            // the level would wrongly count as too hard.
            if (level.firstTries == 0) {
                continue;
            }
            const bool stands = tooHard ? level.firstTryWinRate < options.hardBelow
                                        : level.firstTryWinRate > options.easyAbove;
            if (stands) {
                figures.standouts.push_back({profile, level.level, tooHard, level.firstTryWinRate,
                                             level.triesPerWin, level.worstSector});
            }
        }
    };
    // Hard levels come first in `standouts`, then easy ones, each group in ascending level order.
    collect(figures.hardProfile, true);
    collect(figures.easyProfile, false);
    return figures;
}

}  // namespace Sim
