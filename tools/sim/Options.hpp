#pragma once

#include <optional>
#include <string>

namespace Sim {

// "K/N" with 1 <= K <= N: this run's part of the careers.
struct Shard {
    int k = 1;
    int n = 1;
};
std::optional<Shard> ParseShard(const std::string& text);

// The whole program: `trimline-sim [options]` or `trimline-sim merge OUT PARTS...`. Returns the exit
// status: 0 done, 1 bad input (the message is on stderr), 2 a result that could not be written.
// `defaultData` is the data folder when --data is not given.
int SimMain(int argc, const char* const* argv, const std::string& defaultData);

}  // namespace Sim
