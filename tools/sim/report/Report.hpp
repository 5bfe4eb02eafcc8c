#pragma once

#include <filesystem>
#include <string>

#include "tools/sim/report/Figures.hpp"

namespace Sim {

// Reads meta.json, attempts.csv and careers.csv from `outDir` and writes index.html beside them: one
// self-contained page (no outside scripts, fonts or styles) with the plots drawn as SVG. Returns false
// with `error` set to the file, the line and what is wrong when a file is malformed; the folder is then
// left as it was (an index.html from before stays).
bool WriteReport(const std::filesystem::path& outDir, std::string* error = nullptr);
bool WriteReport(const std::filesystem::path& outDir, const ReportOptions& options,
                 std::string* error = nullptr);

}  // namespace Sim
