/*
 * Turns results folders into pages: ReadFolder loads the run data, the figures and the targets,
 * RenderReportPage or RenderComparePage builds the whole HTML as one string, and only then is a
 * file written. A fault while reading therefore leaves the page on disk as it was. Failure is a
 * false return, with the reason in `error` when the caller gave one.
 */
#include "tools/sim/report/Report.hpp"

#include <system_error>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/report/ReportPage.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

bool ReadFolder(const std::filesystem::path& outDir, const ReportOptions& options, FolderFigures& out,
                std::string* error) {
    try {
        // One row at a time: the figures are sums and tallies, so a run of any size fits in memory.
        out.meta = ReadRunMeta(outDir / "meta.json");
        // The meta has to be read before this point: the builder and both readers are constructed
        // from it.
        FiguresBuilder figures(out.meta, options);
        AttemptReader attempts(outDir / "attempts.csv", out.meta);
        for (AttemptRow row; attempts.Next(row);) {
            figures.Add(row);
        }
        CareerReader careers(outDir / "careers.csv", out.meta);
        for (CareerRow row; careers.Next(row);) {
            figures.Add(row);
        }
        // Reached only when both files were read to their end. On a fault `out.meta` may already
        // be new while `out.figures` is not, so a caller must not use `out` after false.
        out.figures = figures.Finish();
    } catch (const ResultsFault& e) {
        if (error != nullptr) {
            *error = e.what();
        }
        return false;
    }
    // The run's targets, copied beside its results; a bad file stops the page with its fault named.
    out.targets.clear();
    // Without targets.json the list stays empty and the read still succeeds.
    if (std::error_code ec; std::filesystem::exists(outDir / "targets.json", ec)) {
        std::string fault;
        auto read = LoadTargets(outDir / "targets.json", fault);
        if (!read) {
            if (error != nullptr) {
                *error = fault;
            }
            return false;
        }
        out.targets = std::move(*read);
    }
    return true;
}

bool WriteReport(const std::filesystem::path& outDir, std::string* error) {
    return WriteReport(outDir, ReportOptions{}, error);
}

bool WriteReport(const std::filesystem::path& outDir, const ReportOptions& options, std::string* error) {
    FolderFigures folder;
    if (!ReadFolder(outDir, options, folder, error)) {
        return false;
    }
    std::vector<RawFile> raw;
    for (const char* name :
         {"attempts.csv", "careers.csv", "attempts.jsonl", "careers.jsonl", "meta.json", "targets.json"}) {
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(outDir / name, ec);
        // A file whose size cannot be had, such as one that was not written, gets no link and is
        // no error.
        if (!ec) {
            raw.push_back({name, bytes});
        }
    }
    const std::string page = RenderReportPage(folder.meta, folder.figures, options, raw, folder.targets);
    const std::filesystem::path file = outDir / "index.html";
    std::string fault;
    if (!Engine::WriteFileAtomically(file, page, &fault)) {
        if (error != nullptr) {
            *error = file.string() + ": " + fault;
        }
        return false;
    }
    return true;
}

bool WriteComparison(const std::filesystem::path& before, const std::filesystem::path& after,
                     const std::filesystem::path& page, std::string* error) {
    FolderFigures a;
    FolderFigures b;
    // The first folder that fails ends the reading, so `error` speaks of that one.
    if (!ReadFolder(before, ReportOptions{}, a, error) || !ReadFolder(after, ReportOptions{}, b, error)) {
        return false;
    }
    const std::string html = RenderComparePage(a.meta, a.figures, before.string(), b.meta, b.figures, after.string(),
                                               b.targets.empty() ? a.targets : b.targets);
    std::string fault;
    if (!Engine::WriteFileAtomically(page, html, &fault)) {
        if (error != nullptr) {
            *error = page.string() + ": " + fault;
        }
        return false;
    }
    return true;
}

}  // namespace Sim
