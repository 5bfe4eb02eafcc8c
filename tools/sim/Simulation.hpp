#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

struct RunSummary {
    std::size_t careers = 0;
    long plays = 0;
    double wallSeconds = 0.0;
    // The most careers that were played and held in memory at once, waiting for one before them.
    std::size_t mostWaiting = 0;
};

// Plays every career of this shard, spread over the threads, and hands each to `take` (on the calling
// thread) as soon as it and every career before it have ended: in the order of the profiles, then
// career, whatever the threads. No more than a few careers per thread are played ahead of the next to
// be taken, so memory stays flat however many careers there are. When `take` returns false the run
// stops there and so does Run.
using CareerSink = std::function<bool(const CareerResult&)>;
bool Run(const RunSettings& settings, const CareerSink& take, RunSummary& summary);

// Joins shard folders into `out` (rows ordered by profile, career, attempt), reading every part one row
// at a time. The parts must come from the same run (seed, careers, data, profiles) and be distinct
// shards of it that together make the whole; every row is read back and checked as the report reads
// it before it is written again.
bool Merge(const std::filesystem::path& out, const std::vector<std::filesystem::path>& parts,
           std::string& error);

}  // namespace Sim
