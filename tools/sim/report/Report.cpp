#include "tools/sim/report/Report.hpp"

#include <system_error>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/report/ReportPage.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

bool WriteReport(const std::filesystem::path& outDir, std::string* error) {
    return WriteReport(outDir, ReportOptions{}, error);
}

bool WriteReport(const std::filesystem::path& outDir, const ReportOptions& options, std::string* error) {
    std::string fault;
    const std::optional<Results> results = ReadResults(outDir, &fault);
    if (!results) {
        if (error != nullptr) {
            *error = fault;
        }
        return false;
    }
    std::vector<RawFile> raw;
    for (const char* name : {"attempts.csv", "careers.csv", "attempts.jsonl", "careers.jsonl", "meta.json"}) {
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(outDir / name, ec);
        if (!ec) {
            raw.push_back({name, bytes});
        }
    }
    const std::string page = RenderReportPage(*results, ComputeFigures(*results, options), options, raw);
    const std::filesystem::path file = outDir / "index.html";
    if (!Engine::WriteFileAtomically(file, page, &fault)) {
        if (error != nullptr) {
            *error = file.string() + ": " + fault;
        }
        return false;
    }
    return true;
}

}  // namespace Sim
