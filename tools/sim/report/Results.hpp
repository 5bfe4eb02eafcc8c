#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// One kind of player, as meta.json names it.
struct ProfileInfo {
    std::string name;
    std::string label;
};

// meta.json: how the batch was run.
struct RunMeta {
    std::string tool;
    std::uint64_t seed = 0;
    std::int64_t careersPerProfile = 0;
    std::string shard;
    std::string data;
    std::int64_t skinPrice = 0;
    std::int64_t skinsTotal = 0;
    std::int64_t levelsInData = 0;
    std::int64_t maxLevels = 0;
    std::vector<ProfileInfo> profiles;
};

// One row of attempts.csv: one try at one level.
struct AttemptRow {
    int profile = 0;  // index into RunMeta::profiles
    std::int64_t career = 0;
    std::int64_t level = 0;
    std::int64_t attempt = 0;
    bool won = false;
    std::int64_t defeatSector = -1;
    std::int64_t sectorCount = 0;
    std::int64_t hairsShaved = 0;
    std::int64_t hairsMissed = 0;
    std::int64_t gateMultiplier = 0;
    double raceBonus = 0;  // the race bar's fill, 0 to 1
    std::int64_t coinsEarned = 0;
    std::int64_t coinsTotal = 0;
    std::int64_t skinsOwned = 0;
    std::int64_t adsSeen = 0;
    double seconds = 0;
    double careerSeconds = 0;
    std::int64_t rewardExtra = 0;  // coins of the victory's extra reward, claimed with an advert
};

// One row of careers.csv: one career from a fresh save.
struct CareerRow {
    int profile = 0;  // index into RunMeta::profiles
    std::int64_t career = 0;
    std::uint64_t seed = 0;
    std::int64_t levelsWon = 0;
    std::int64_t attempts = 0;
    std::int64_t coinsEnd = 0;
    std::int64_t skinsOwned = 0;
    std::int64_t allSkinsLevel = -1;
    double allSkinsSeconds = -1;
    std::int64_t adsSeen = 0;
    double seconds = 0;
};

// Everything the report reads from a results folder.
struct Results {
    RunMeta meta;
    std::vector<AttemptRow> attempts;
    std::vector<CareerRow> careers;
};

}  // namespace Sim
