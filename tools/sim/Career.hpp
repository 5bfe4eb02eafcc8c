#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/sim/Profile.hpp"
#include "tools/sim/Results.hpp"

namespace Engine {
class Runtime;
}

namespace Sim {

struct CareerSettings {
    std::filesystem::path dataFolder;
    int maxLevels = 60;
    // A career that reaches this many attempts ends, won or not: a hopeless profile stops somewhere.
    int maxAttempts = 0;  // 0: ten per level of maxLevels
    // A career also ends when one level has been tried this many times without a win: that player
    // has given up.
    int maxTriesPerLevel = 30;
    double frameSeconds = 1.0 / 60.0;
    // Made on the career's runtime once its game scene is loaded and kept for the career's length
    // (`trimline-sim replay --record` keeps a replay of the career with it); empty: nothing.
    std::function<std::shared_ptr<void>(Engine::Runtime&)> attach;
};

struct CareerResult {
    std::vector<AttemptRecord> attempts;
    CareerRecord career;
    bool stuck = false;  // no level ended for a long while; the career was cut there
};

// What the game itself says about its data: read from one runtime that loaded the game scene.
struct DataFacts {
    int skinPrice = 0;
    int skinsTotal = 0;
    int levelsInData = 0;
};
// Loads the game scene once; false (with the game's own error in the log and `error` set) when the
// data folder cannot be played.
bool CheckData(const std::filesystem::path& dataFolder, DataFacts& facts, std::string& error);

// The seed of one career: from the run's seed, the profile's name and the career's index only.
std::uint64_t CareerSeed(std::uint64_t seed, const std::string& profile, int career);

// Plays one career from a fresh save (kept in memory) on this thread's own runtime. `plays`, when
// given, counts the attempts as they end (for the progress bar).
CareerResult PlayCareer(const Profile& profile, int career, std::uint64_t seed,
                        const CareerSettings& settings, std::atomic<long>* plays = nullptr);

}  // namespace Sim
