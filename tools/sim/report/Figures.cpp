/*
 * Turns the rows of a simulation run into the report's figures per profile and level. Attempt rows
 * add to running sums and tallies; what needs a whole career waits in the builder until the next
 * career's first row, or Finish, closes it. Finish then makes means and rates of the sums, takes
 * quartiles from the tallies and picks the levels that stand out. Career rows feed tallies of
 * their own, so they may come before, between or after the attempts, as long as Finish comes last.
 */
#include "tools/sim/report/Figures.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace Sim {
namespace {

// Needs at least one value, in ascending order; with none, size() - 1 would wrap round. For 10,
// 20, 30, 40 and q = 0.25 the position is 0.75, so the result lies three quarters of the way from
// 10 to 20: 17.5.
double QuantileOfSorted(const std::vector<double>& sorted, double q) {
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    // Keeps the upper index inside the list when `below` is already the last one, as with a single
    // value.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

// A whole of 0 gives 0 rather than a division by zero, so a level never won has 0 tries per win.
double Ratio(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}


}  // namespace

int ProfileNamed(const RunMeta& meta, const std::string& name) {
    for (std::size_t i = 0; i < meta.profiles.size(); ++i) {
        if (meta.profiles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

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

// The binary search relies on `levels` ascending by number, as Finish leaves them. Null means the
// profile did not play the level; the pointer is into `levels` and lasts only until that vector
// changes.
const LevelFigures* ProfileFigures::Level(std::int64_t level) const {
    const auto it = std::lower_bound(levels.begin(), levels.end(), level,
                                     [](const LevelFigures& l, std::int64_t n) { return l.level < n; });
    return it != levels.end() && it->level == level ? &*it : nullptr;
}

// Walks the values in ascending order, adding up their counts. With 5 held three times and 8 once,
// index 2 gives 5 and index 3 gives 8. An index past the end gives the largest value, and an empty
// tally 0.
double Tally::At(std::size_t index) const {
    std::size_t seen = 0;
    for (const auto& [value, count] : _counts) {
        seen += count;
        if (index < seen) {
            return value;
        }
    }
    return _counts.empty() ? 0.0 : _counts.rbegin()->first;
}

// As QuantileOfSorted on the sorted values, step for step, so that the figures are the same.
double Tally::Quantile(double q) const {
    // Summary turns an empty tally away first; here _count - 1 would wrap round.
    const double position = q * static_cast<double>(_count - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, _count - 1);
    const double fraction = position - static_cast<double>(below);
    const double low = At(below);
    return low + (At(above) - low) * fraction;
}

Spread Tally::Summary() const {
    Spread spread;
    spread.count = _count;
    if (_count == 0) {
        return spread;
    }
    spread.median = Quantile(0.5);
    spread.p25 = Quantile(0.25);
    spread.p75 = Quantile(0.75);
    spread.min = _counts.begin()->first;
    spread.max = _counts.rbegin()->first;
    return spread;
}

std::string AttemptKeyOf(const std::string& profile, std::int64_t career, std::int64_t level, std::int64_t attempt) {
    return profile + "/" + std::to_string(career) + "/" + std::to_string(level) + "/" + std::to_string(attempt);
}

FiguresBuilder::FiguresBuilder(const RunMeta& meta, const ReportOptions& options)
    : _meta(meta), _options(options), _profiles(meta.profiles.size()) {
    _figures.profiles.resize(meta.profiles.size());
}

// Each level the career played gets exactly one coin value, so the size of that tally is also the
// number of careers that played the level. Without an open career, as before the first row, it
// only resets the state.
void FiguresBuilder::EndCareer() {
    if (_inCareer) {
        PerProfile& profile = _profiles[static_cast<std::size_t>(_careerProfile)];
        for (const auto& [level, last] : _careerLevels) {
            profile.coinsInHand[level].Add(static_cast<double>(last.coins));
        }
        profile.firstSkin.Add(_careerFirstSkin > 0 ? static_cast<double>(_careerFirstSkin) : kNever);
    }
    _careerLevels.clear();
    _careerFirstSkin = -1;
    _inCareer = false;
}

void FiguresBuilder::Add(const AttemptRow& row) {
    // Profile and career number are both compared, so career 1 of one profile straight after
    // career 1 of another starts afresh. Rows of one career split by another's would count as two
    // careers.
    if (!_inCareer || row.profile != _careerProfile || row.career != _career) {
        EndCareer();
        _inCareer = true;
        _careerProfile = row.profile;
        _career = row.career;
        _careerDefeated = false;
    }
    const auto p = static_cast<std::size_t>(row.profile);
    ProfileFigures& profile = _figures.profiles[p];
    // The entry is made on the level's first row and counted at once, so every level Finish meets
    // has at least one attempt to divide by.
    LevelFigures& level = _profiles[p].levels[row.level];
    level.level = row.level;
    ++level.attempts;
    // Sums until the counts are known; made into means in Finish.
    level.hairsShaved += static_cast<double>(row.hairsShaved);
    level.hairsMissed += static_cast<double>(row.hairsMissed);
    level.coinsEarned += static_cast<double>(row.coinsEarned);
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
        // The sector is used as an index, so a lost row must carry one of 0 or more. Sector 3 with
        // only two counters grows the list to four, the new ones at 0.
        const auto sector = static_cast<std::size_t>(row.defeatSector);
        if (profile.defeatsBySector.size() <= sector) {
            profile.defeatsBySector.resize(sector + 1, 0);
        }
        ++profile.defeatsBySector[sector];
        ++_profiles[p].sectorDefeats[row.level][row.defeatSector];
        const std::string key = AttemptKeyOf(_meta.profiles[p].name, row.career, row.level, row.attempt);
        if (level.firstDefeat.empty()) {
            level.firstDefeat = key;
        }
        // _careerDefeated is set only after this test, so a career can list its first defeat and
        // no later one.
        if (!_careerDefeated && _meta.profiles[p].name == _options.easyProfile &&
            _figures.firstDefeats.size() < kFirstDefeatsListed) {
            _figures.firstDefeats.push_back(key);
        }
        _careerDefeated = true;
        _figures.sectors = std::max(_figures.sectors, row.sectorCount);
    }
    // Every career starts with one skin of its own; a second is the first bought.
    if (_careerFirstSkin < 0 && row.skinsOwned > 1) {
        _careerFirstSkin = row.level;
    }
    if (row.rewardExtra > 0) {
        _profiles[p].rewardExtra[row.level].Add(static_cast<double>(row.rewardExtra));
    }
    LastAttempt& last = _careerLevels[row.level];
    // A new entry starts at attempt 0, so the first row fills it; after that the highest attempt
    // number decides which coins stand.
    if (row.attempt >= last.attempt) {
        last = {row.attempt, row.coinsTotal};
    }
    _figures.lastLevel = std::max(_figures.lastLevel, row.level);
}

void FiguresBuilder::Add(const CareerRow& row) {
    const auto p = static_cast<std::size_t>(row.profile);
    PerProfile& profile = _profiles[p];
    ++_figures.profiles[p].careers;
    if (row.allSkinsLevel > 0) {
        profile.allSkinsLevel.Add(static_cast<double>(row.allSkinsLevel));
        profile.allSkinsMinutes.Add(row.allSkinsSeconds / 60.0);
    } else {
        ++_figures.profiles[p].neverAllSkins;
    }
    // Takes a value for every career, unlike allSkinsLevel. With careers done at levels 12 and 20
    // and one that never was, allSkinsLevel has a median of 16 over two, this one 20 over three.
    profile.allSkinsOrNever.Add(row.allSkinsLevel > 0 ? static_cast<double>(row.allSkinsLevel) : kNever);
    profile.adsTotal += row.adsSeen;
    profile.secondsTotal += row.seconds;
    profile.levelsWon.Add(static_cast<double>(row.levelsWon));
    profile.ads.Add(static_cast<double>(row.adsSeen));
    profile.minutes.Add(row.seconds / 60.0);
    profile.coinsEnd.Add(static_cast<double>(row.coinsEnd));
}

Figures FiguresBuilder::Finish() {
    // Must come first: the last career has no following row to close it, and a level only it
    // played would have 0 careers to divide by below.
    EndCareer();
    Figures figures = std::move(_figures);
    _figures = Figures{};
    _figures.profiles.resize(_meta.profiles.size());
    for (std::size_t p = 0; p < figures.profiles.size(); ++p) {
        ProfileFigures& profile = figures.profiles[p];
        PerProfile& rows = _profiles[p];
        // The map hands out levels in ascending order, which ProfileFigures::Level depends on.
        for (auto& [number, level] : rows.levels) {
            level.firstTryWinRate = Ratio(level.firstWins, level.firstTries);
            level.winRate = Ratio(level.wins, level.attempts);
            level.triesPerWin = Ratio(level.attempts, level.wins);
            const Tally& inHand = rows.coinsInHand[number];
            level.careers = static_cast<std::int64_t>(inHand.Count());
            const double tries = static_cast<double>(level.attempts);
            // At least 1, so that a level never won divides its zero sums by 1 and keeps 0.
            const double wins = static_cast<double>(std::max<std::int64_t>(level.wins, 1));
            level.hairsShaved /= tries;
            level.hairsMissed /= tries;
            level.gateMultiplier /= wins;
            level.raceBonus /= wins;
            level.coinsEarned /= static_cast<double>(level.careers);
            level.medianCoins = inHand.Summary().median;
            std::int64_t most = 0;
            for (const auto& [sector, count] : rows.sectorDefeats[number]) {
                // Sectors come in ascending order and only a strictly higher count replaces the
                // worst, so 4 defeats each in sectors 1 and 3 give 1.
                if (count > most) {
                    most = count;
                    level.worstSector = sector;
                }
            }
            profile.levels.push_back(level);
        }
        profile.allSkinsLevel = rows.allSkinsLevel.Summary();
        profile.allSkinsMinutes = rows.allSkinsMinutes.Summary();
        profile.levelsWon = rows.levelsWon.Summary();
        profile.adsSeen = rows.ads.Summary();
        profile.careerMinutes = rows.minutes.Summary();
        profile.coinsEnd = rows.coinsEnd.Summary();
        // A middle that falls between a level and "never" is never: half the careers did not come to it.
        const auto orNever = [](Spread s) {
            for (double* v : {&s.median, &s.p25, &s.p75})
                if (*v > kNever / 2)
                    *v = kNever;
            return s;
        };
        profile.firstSkinLevel = orNever(rows.firstSkin.Summary());
        profile.allSkinsLevelOrNever = orNever(rows.allSkinsOrNever.Summary());
        profile.rewardExtra = std::move(rows.rewardExtra);
        profile.adsTotal = rows.adsTotal;
        profile.secondsTotal = rows.secondsTotal;
    }
    // Empties the tallies, one of them already moved out, so that rows added after this start a
    // new set of figures.
    _profiles.assign(_meta.profiles.size(), PerProfile{});

    figures.hardProfile = ProfileNamed(_meta, _options.hardProfile);
    figures.easyProfile = ProfileNamed(_meta, _options.easyProfile);
    const auto collect = [&](int profile, bool tooHard) {
        if (profile < 0) {
            return;
        }
        for (const LevelFigures& level : figures.profiles[static_cast<std::size_t>(profile)].levels) {
            // Without a first try the rate is 0 by default and would pass for too hard.
            if (level.firstTries == 0) {
                continue;
            }
            // Both limits are strict: with hardBelow at 0.5, a level won on exactly half its first
            // tries is not listed.
            const bool stands = tooHard ? level.firstTryWinRate < _options.hardBelow
                                        : level.firstTryWinRate > _options.easyAbove;
            if (stands) {
                figures.standouts.push_back({profile, level.level, tooHard, level.firstTryWinRate,
                                             level.triesPerWin, level.worstSector, level.firstDefeat});
            }
        }
    };
    collect(figures.hardProfile, true);
    collect(figures.easyProfile, false);
    return figures;
}

Figures ComputeFigures(const Results& results, const ReportOptions& options) {
    FiguresBuilder builder(results.meta, options);
    for (const AttemptRow& row : results.attempts) {
        builder.Add(row);
    }
    for (const CareerRow& row : results.careers) {
        builder.Add(row);
    }
    return builder.Finish();
}

}  // namespace Sim
