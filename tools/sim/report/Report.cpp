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
    std::string page;
    try {
        // One row at a time: the figures are sums and tallies, so a run of any size fits in memory.
        const RunMeta meta = ReadRunMeta(outDir / "meta.json");
        FiguresBuilder figures(meta, options);
        AttemptReader attempts(outDir / "attempts.csv", meta);
        for (AttemptRow row; attempts.Next(row);) {
            figures.Add(row);
        }
        CareerReader careers(outDir / "careers.csv", meta);
        for (CareerRow row; careers.Next(row);) {
            figures.Add(row);
        }
        std::vector<RawFile> raw;
        for (const char* name :
             {"attempts.csv", "careers.csv", "attempts.jsonl", "careers.jsonl", "meta.json"}) {
            std::error_code ec;
            const std::uintmax_t bytes = std::filesystem::file_size(outDir / name, ec);
            if (!ec) {
                raw.push_back({name, bytes});
            }
        }
        page = RenderReportPage(meta, figures.Finish(), options, raw);
    } catch (const ResultsFault& e) {
        if (error != nullptr) {
            *error = e.what();
        }
        return false;
    }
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
