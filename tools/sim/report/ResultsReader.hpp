#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/sim/report/Results.hpp"

namespace Sim {

// The header lines that trimline-sim writes; a file with any other header is refused.
inline constexpr const char* kAttemptsHeader =
    "profile,career,level,attempt,result,defeat_sector,sector_count,hairs_shaved,hairs_missed,"
    "gate_multiplier,race_bonus,coins_earned,coins_total,skins_owned,ads_seen,seconds,career_seconds";
inline constexpr const char* kCareersHeader =
    "profile,career,seed,levels_won,attempts,coins_end,skins_owned,all_skins_level,all_skins_seconds,"
    "ads_seen,seconds";

// Reads meta.json, attempts.csv and careers.csv of a results folder. On the first fault it returns
// nothing and sets `error` to the file, the line and what is wrong
// ("<folder>/attempts.csv:7: result is \"lost\"; expected win or defeat"). It only reads.
std::optional<Results> ReadResults(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace Sim
