#pragma once

#include <filesystem>
#include <string>

namespace Sim {

// Writes outDir/index.html from the files trimline-sim wrote there (meta.json, attempts.csv,
// careers.csv). Returns an empty string on success, else the error (the file and line at fault).
std::string WriteReport(const std::filesystem::path& outDir);

}  // namespace Sim
