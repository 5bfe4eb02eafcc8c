/*
 * Checks that three result files exist in a folder, then writes an index page there with relative
 * links to the results, reporting failure as a path and a reason.
 */
#include "tools/sim/report/Report.hpp"

#include <fstream>

namespace Sim {

// A plain page that links the result files; the full report with its plots takes its place.
std::string WriteReport(const std::filesystem::path& outDir) {
    // The page is not opened until these names pass, so a missing file leaves an earlier
    // index.html as it was.
    for (const char* name : {"meta.json", "attempts.csv", "careers.csv"})
        if (!std::filesystem::exists(outDir / name))
            return (outDir / name).string() + ": missing";
    std::ofstream out(outDir / "index.html", std::ios::binary | std::ios::trunc);
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Trimline "
           "balancing</title></head>\n"
           "<body><h1>Trimline balancing</h1><ul>"
           "<li><a href=\"meta.json\">meta.json</a></li>"
           "<li><a href=\"attempts.csv\">attempts.csv</a> (<a href=\"attempts.jsonl\">JSON lines</a>)</li>"
           "<li><a href=\"careers.csv\">careers.csv</a> (<a href=\"careers.jsonl\">JSON lines</a>)</li>"
           "</ul></body></html>\n";
    // Closing flushes the buffer, so the test below catches a late write error as well as a failed
    // open.
    out.close();
    if (!out)
        return (outDir / "index.html").string() + ": cannot be written";
    return {};
}

}  // namespace Sim
