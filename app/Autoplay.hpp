#pragma once

#include <cstdint>
#include <string>

// `trimline --headless --autoplay`: the bot plays the game scene from its start through a number of
// levels and prints one line per level.
struct AutoplayOptions {
    int levels = 5;
    std::uint64_t seed = 1;
    float skill = 0.9f;
    float tapsPerSecond = 8.0f;
    double frameSeconds = 1.0 / 60.0;
    std::string dataDir;
    std::string privateDir;
    bool privateReadOnly = false;  // another game holds privateDir: read it, write nothing
    std::string ads;  // the local ad network's override (--ads)
    std::string record;  // --record FILE; empty: the private folder's replays/
};

// 0 when every level was played; 2 when the bot got stuck (no level ended within its time): its replay
// is kept and the log says where.
int RunAutoplay(const AutoplayOptions& options);
