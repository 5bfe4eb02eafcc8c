#pragma once

#include <filesystem>
#include <string>

#include "tools/sim/report/ResultsReader.hpp"  // Shard, ParseShard and the bounds of a run

namespace Sim {

// The whole program: `trimline-sim [options]` or `trimline-sim merge OUT PARTS...`. Returns the exit
// status: 0 done, 1 bad input (the message is on stderr), 2 a result that could not be written.
// `defaultData` is the data folder when --data is not given.
// Reads and checks a targets file (the file and field named in `error` on a fault).
bool ReadTargetsText(const std::filesystem::path& file, std::string& text, std::string& error);
// Writes the run's targets beside its results (none: a stale file is removed).
bool PutTargets(const std::filesystem::path& out, const std::string& text, std::string& error);

int SimMain(int argc, const char* const* argv, const std::string& defaultData);

}  // namespace Sim
