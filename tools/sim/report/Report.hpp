#pragma once

#include <filesystem>
#include <string>

#include <vector>

#include "tools/sim/report/Figures.hpp"
#include "tools/sim/report/Results.hpp"
#include "tools/sim/report/Targets.hpp"

namespace Sim {

// Reads meta.json, attempts.csv and careers.csv from `outDir` and writes index.html beside them: one
// self-contained page (no outside scripts, fonts or styles) with the plots drawn as SVG. Returns false
// with `error` set to the file, the line and what is wrong when a file is malformed; the folder is then
// left as it was (an index.html from before stays).
bool WriteReport(const std::filesystem::path& outDir, std::string* error = nullptr);

// What a results folder says: its run, its figures and the targets beside it (none when it has no
// targets.json). False with `error` set when a file is malformed.
struct FolderFigures {
    RunMeta meta;
    Figures figures;
    std::vector<Target> targets;
};
bool ReadFolder(const std::filesystem::path& outDir, const ReportOptions& options, FolderFigures& out,
                std::string* error = nullptr);

// Two results folders side by side in one page (`page`): the targets with both figures, and each plot
// with both runs. The targets are the second folder's (or the first's when it has none).
bool WriteComparison(const std::filesystem::path& before, const std::filesystem::path& after,
                     const std::filesystem::path& page, std::string* error = nullptr);
bool WriteReport(const std::filesystem::path& outDir, const ReportOptions& options,
                 std::string* error = nullptr);

}  // namespace Sim
