#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/sim/report/Results.hpp"

namespace Sim {

// What makes a level stand out in the report.
struct ReportOptions {
    // A level is too hard when this profile wins it on the first try less often than `hardBelow`...
    std::string hardProfile = "casual";
    double hardBelow = 0.5;
    // ...and too easy when this one wins it on the first try more often than `easyAbove`.
    std::string easyProfile = "new";
    double easyAbove = 0.95;
    // The results folder that the page's replay commands name (`trimline-sim replay DIR ATTEMPT`):
    // by default the page's own, ".", so that the same results give the same page wherever they are.
    std::string replayFolder = ".";
};

// How many careers of the new players (ReportOptions::easyProfile) the report lists the first
// defeat of, each with its replay command.
inline constexpr std::size_t kFirstDefeatsListed = 5;

// An attempt as `trimline-sim replay` takes it: "PROFILE/CAREER/LEVEL/TRY".
std::string AttemptKeyOf(const std::string& profile, std::int64_t career, std::int64_t level, std::int64_t attempt);

// The middle and the spread of a set of values: quartiles by linear interpolation between the
// sorted values (the median of an even count is the mean of the two middle ones).
struct Spread {
    std::size_t count = 0;
    double median = 0;
    double p25 = 0;
    double p75 = 0;
    double min = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values);

// A set of values kept as how often each comes: the same spread as SpreadOf gives for them, in
// memory that grows with the values that differ, not with how many there are.
class Tally {
public:
    void Add(double value) {
        ++_counts[value];
        ++_count;
    }
    void Add(const Tally& other) {
        for (const auto& [value, count] : other._counts)
            _counts[value] += count;
        _count += other._count;
    }
    std::size_t Count() const { return _count; }
    Spread Summary() const;

private:
    // The value at `index` of the sorted values.
    double At(std::size_t index) const;
    double Quantile(double q) const;

    std::map<double, std::size_t> _counts;
    std::size_t _count = 0;
};

// One level as one profile played it.
struct LevelFigures {
    std::int64_t level = 0;
    std::int64_t careers = 0;     // careers that played it
    std::int64_t firstTries = 0;  // attempts numbered 1
    std::int64_t firstWins = 0;
    std::int64_t attempts = 0;
    std::int64_t wins = 0;
    double firstTryWinRate = 0;  // firstWins / firstTries
    double winRate = 0;          // wins / attempts
    double triesPerWin = 0;      // attempts / wins; 0 when never won
    double medianCoins = 0;      // coins in hand after the level's last attempt, over the careers
    std::int64_t defeats = 0;
    std::int64_t worstSector = -1;  // the sector with the most defeats (the first of equals); -1 if none
    double hairsShaved = 0;         // per try
    double hairsMissed = 0;         // per try
    double gateMultiplier = 0;      // per win
    double raceBonus = 0;           // per win
    double coinsEarned = 0;         // per career, over all its tries at the level
    std::string firstDefeat;        // the first defeat read here (AttemptKeyOf); empty if none
};

// Stands for "never" in a spread of levels that counts the careers that never came to it.
inline constexpr double kNever = 1e9;

struct ProfileFigures {
    std::vector<LevelFigures> levels;           // levels played, in order
    std::vector<std::int64_t> defeatsBySector;  // index: 0-based sector of the road
    std::int64_t defeats = 0;
    std::int64_t attempts = 0;
    std::int64_t wins = 0;
    std::int64_t careers = 0;
    Spread allSkinsLevel;    // careers that came to own every skin
    Spread allSkinsMinutes;  // career minutes then
    std::int64_t neverAllSkins = 0;
    Spread levelsWon;
    Spread adsSeen;
    Spread careerMinutes;
    Spread coinsEnd;
    // Over every career, a career that never came to it counted as kNever: the level after which the
    // first skin was bought, and the level won when every skin was owned.
    Spread firstSkinLevel;
    Spread allSkinsLevelOrNever;
    // The claimed extra rewards of the victory (coins), by level.
    std::map<std::int64_t, Tally> rewardExtra;
    std::int64_t adsTotal = 0;
    double secondsTotal = 0;  // of play, over every career

    const LevelFigures* Level(std::int64_t level) const;
};

struct Standout {
    int profile = 0;
    std::int64_t level = 0;
    bool tooHard = false;  // else too easy
    double firstTryWinRate = 0;
    double triesPerWin = 0;
    std::int64_t worstSector = -1;
    std::string firstDefeat;  // a defeat there to replay (AttemptKeyOf); empty if none
};

struct Figures {
    std::vector<ProfileFigures> profiles;  // in the order of RunMeta::profiles
    std::vector<Standout> standouts;       // the too hard ones by level, then the too easy ones
    std::int64_t lastLevel = 0;            // the highest level any profile played
    std::int64_t sectors = 0;              // the most sectors any defeat's level had
    int hardProfile = -1;                  // index of ReportOptions::hardProfile, -1 if absent
    int easyProfile = -1;
    // The first defeat of each of the first careers of the easy profile (AttemptKeyOf), in order.
    std::vector<std::string> firstDefeats;
};

// The figures, built from the rows one at a time as a results folder is read: the attempts of one
// career come together and in the order played (as the readers of ResultsReader.hpp hand them out).
// What it keeps grows with the profiles, levels and sectors and with the values that differ, not with
// the careers.
class FiguresBuilder {
public:
    FiguresBuilder(const RunMeta& meta, const ReportOptions& options = {});
    void Add(const AttemptRow& row);
    void Add(const CareerRow& row);
    Figures Finish();

private:
    struct LastAttempt {
        std::int64_t attempt = 0;
        std::int64_t coins = 0;
    };
    struct PerProfile {
        std::map<std::int64_t, LevelFigures> levels;
        std::map<std::int64_t, Tally> coinsInHand;  // by level, one value per career
        std::map<std::int64_t, std::map<std::int64_t, std::int64_t>> sectorDefeats;  // by level, sector
        Tally allSkinsLevel, allSkinsMinutes, levelsWon, ads, minutes, coinsEnd, firstSkin, allSkinsOrNever;
        std::map<std::int64_t, Tally> rewardExtra;
        std::int64_t adsTotal = 0;
        double secondsTotal = 0;
    };
    // Hands the coins after each level of the career just read to the levels' tallies.
    void EndCareer();

    RunMeta _meta;
    ReportOptions _options;
    Figures _figures;
    std::vector<PerProfile> _profiles;
    bool _inCareer = false;
    int _careerProfile = 0;
    std::int64_t _career = 0;
    bool _careerDefeated = false;
    std::map<std::int64_t, LastAttempt> _careerLevels;  // the career being read, by level
    std::int64_t _careerFirstSkin = -1;                 // its level after which a first skin was owned
};

// The index of the profile of that name in the run, -1 if none.
int ProfileNamed(const RunMeta& meta, const std::string& name);

// The figures of rows in memory (in the order trimline-sim writes them).
Figures ComputeFigures(const Results& results, const ReportOptions& options = {});

}  // namespace Sim
