#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sim/Career.hpp"
#include "tools/sim/Profile.hpp"
#include "tools/sim/Results.hpp"

namespace Sim {

struct RunSettings {
    std::vector<Profile> profiles;
    int careers = 200;  // per profile
    std::uint64_t seed = 1;
    int threads = 1;
    int shard = 1;  // this run plays the careers whose index % shards == shard - 1
    int shards = 1;
    bool progress = false;  // a progress bar on stderr
    CareerSettings career;
};

struct RunResult {
    std::vector<AttemptRecord> attempts;  // by profile (as given), career, attempt
    std::vector<CareerRecord> careers;
    long plays = 0;
    double wallSeconds = 0.0;
};

// Plays every career of this shard, spread over the threads, and gathers the rows in order.
RunResult Run(const RunSettings& settings);

// Writes meta.json, attempts.csv/.jsonl and careers.csv/.jsonl into `folder`.
bool WriteResults(const std::filesystem::path& folder, const Meta& meta, const RunResult& result,
                  std::string& error);

// Joins shard folders into `out` (rows re-ordered by profile, career, attempt). The parts must come
// from the same run (seed, careers, data, profiles) and be distinct shards of it.
bool Merge(const std::filesystem::path& out, const std::vector<std::filesystem::path>& parts,
           std::string& error);

}  // namespace Sim
