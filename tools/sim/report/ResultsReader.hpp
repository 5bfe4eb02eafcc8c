#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/sim/report/Results.hpp"

namespace Sim {

// The header lines that trimline-sim writes; a file with any other header is refused.
inline constexpr const char* kAttemptsHeader =
    "profile,career,level,attempt,result,defeat_sector,sector_count,hairs_shaved,hairs_missed,"
    "gate_multiplier,race_bonus,coins_earned,coins_total,skins_owned,ads_seen,seconds,career_seconds,"
    "reward_extra";
inline constexpr const char* kCareersHeader =
    "profile,career,seed,levels_won,attempts,coins_end,skins_owned,all_skins_level,all_skins_seconds,"
    "ads_seen,seconds";

// What a run can reach, and so what a results folder may hold. trimline-sim plays at most kMaxCareers
// careers of each of at most kMaxProfiles profiles, a career ends at kMaxLevels levels won at most and
// after kAttemptsPerLevel attempts per level of that, the game counts coins, hairs, skins and adverts
// in 32-bit integers, and no road has more than kMaxSectors sectors. A value past these is refused
// where it is read.
inline constexpr std::int64_t kMaxCareers = 1'000'000;
inline constexpr std::size_t kMaxProfiles = 100;
inline constexpr std::int64_t kMaxLevels = 100'000;
inline constexpr std::int64_t kAttemptsPerLevel = 10;
inline constexpr std::int64_t kMaxCount = 2'147'483'647;
inline constexpr std::int64_t kMaxSectors = 10'000;
// Seconds of play, and the race bonus: a career of every attempt it may have, each as long as the
// game lets a level stall, stays well below this.
inline constexpr double kMaxReal = 1e9;
// A profile's label, for people.
inline constexpr std::size_t kMaxLabelBytes = 200;
// Parts of one run (--shard K/N): far more than there are machines to share it.
inline constexpr int kMaxShards = 10'000;

// "K/N" with 1 <= K <= N <= kMaxShards, in digits only: this run's part of the careers.
struct Shard {
    int k = 1;
    int n = 1;
};
std::optional<Shard> ParseShard(std::string_view text);

// A results file that cannot be read: the message names the file, the line where there is one, the
// field and what is wrong ("<folder>/attempts.csv:7: result is \"lost\"; expected win or defeat").
class ResultsFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// meta.json of a results folder (at most 1 MiB). Throws ResultsFault.
RunMeta ReadRunMeta(const std::filesystem::path& file);
// The same from its text; `name` is the file named in a fault.
RunMeta ParseRunMeta(std::string_view text, const std::string& name);

// attempts.csv, one row at a time, each checked against the bounds above and the run's meta.json: the
// rows come in the order trimline-sim writes them (the profiles in the order of meta.json, then the
// careers from the first, every row of a career together, in the order played), and a part of a run
// (its "shard" K/N) holds only its own careers. Memory does not grow with the rows. Throws ResultsFault.
class AttemptReader {
public:
    AttemptReader(const std::filesystem::path& file, const RunMeta& meta);
    ~AttemptReader();
    AttemptReader(const AttemptReader&) = delete;
    AttemptReader& operator=(const AttemptReader&) = delete;
    // The next row; false at the end of the file.
    bool Next(AttemptRow& row);

private:
    struct State;
    std::unique_ptr<State> _state;
};

// careers.csv the same way; each career comes once.
class CareerReader {
public:
    CareerReader(const std::filesystem::path& file, const RunMeta& meta);
    ~CareerReader();
    CareerReader(const CareerReader&) = delete;
    CareerReader& operator=(const CareerReader&) = delete;
    bool Next(CareerRow& row);

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Reads meta.json, attempts.csv and careers.csv of a results folder whole. On the first fault it returns
// nothing and sets `error` to the ResultsFault's message. It only reads. For folders of any size, the
// readers above take one row at a time.
std::optional<Results> ReadResults(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace Sim
