#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/report/Figures.hpp"
#include "tools/sim/report/Results.hpp"

namespace Sim {

// What a target measures of one profile's careers.
enum class TargetFigure {
    FirstSkinLevel,   // median level after which the first skin is bought (never: beyond every bound)
    AllSkinsLevel,    // median level won when every skin is owned (never: beyond every bound)
    RewardShare,      // median claimed extra reward of a victory at the levels, as a share of a skin
    FirstTryWinRate,  // first-try win rate on every level of the range (the lowest is judged)
    FirstTryWinDrop,  // how far the first-try win rate falls from one level to the next (the most)
    AdsPerMinute,     // adverts seen per minute of play, over every career
    CoinsEndInSkins,  // median coins at a career's end, in skin prices
};

// One intent of the designer, as data/sim/targets.json states it.
struct Target {
    std::string name;  // [A-Za-z0-9_-]+
    std::string label;
    TargetFigure figure = TargetFigure::FirstTryWinRate;
    std::string profile;
    std::optional<double> min;
    std::optional<double> max;
    // The levels the figure is taken over; 0 as the last: the last level of the data.
    std::int64_t fromLevel = 1;
    std::int64_t toLevel = 0;
    // Levels with fewer first tries than this are left out of the per-level figures: too few to judge.
    std::int64_t minTries = 10;
    // For firstTryWinDrop: each level's rate is taken over this many levels around it (odd; 1: the
    // level alone), so that a few careers' luck on one level does not read as a wall.
    std::int64_t smoothLevels = 1;
};

// Reads a targets file; on a fault nothing, and `error` names the file, its line, the target and the
// field.
std::optional<std::vector<Target>> LoadTargets(const std::filesystem::path& file, std::string& error);
std::optional<std::vector<Target>> ParseTargets(const std::string& text, const std::string& file,
                                                std::string& error);

// One target against a run's figures.
struct TargetResult {
    bool measured = false;  // false: the profile is not in the run, or no level or career to judge
    bool met = false;
    double value = 0;
    std::int64_t level = 0;  // the level judged, for the per-level figures (the worst one)
    std::string valueText;   // the measured figure as people read it
    std::string wantText;    // the bounds as people read them
    // How far outside its bounds the figure is, in the target's own scale (0 when met): what the
    // tuning loop makes small.
    double miss = 0;
};

TargetResult Judge(const Target& target, const RunMeta& run, const Figures& figures);
std::vector<TargetResult> JudgeAll(const std::vector<Target>& targets, const RunMeta& run,
                                   const Figures& figures);

// The name of a figure in the file ("firstTryWinRate").
std::string FigureName(TargetFigure figure);

}  // namespace Sim
