// trimline-sim-report OUTDIR: writes OUTDIR/index.html from the results trimline-sim left there.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/sim/report/Report.hpp"

namespace {

// The number must take up the whole text: "0.5" passes, while "", "0.5x" and "1.2" fail. NaN fails
// too, since comparisons with it are false. The value is overwritten even on failure, so a caller
// must stop then.
bool ReadShare(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0 && value <= 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: trimline-sim-report [--hard-below SHARE] [--easy-above SHARE] OUTDIR\n"
                 "  writes OUTDIR/index.html from OUTDIR/meta.json, attempts.csv and careers.csv\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    Sim::ReportOptions options;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A flag in last place has no share after it, so it fails this test and reaches the usage
        // text through its leading "-".
        if ((arg == "--hard-below" || arg == "--easy-above") && i + 1 < argc) {
            double& target = arg == "--hard-below" ? options.hardBelow : options.easyAbove;
            // The increment moves on to the share, so in the message argv[i - 1] is the flag and
            // argv[i] the rejected text.
            if (!ReadShare(argv[++i], target)) {
                std::fprintf(stderr, "REPORT: %s takes a share from 0 to 1, not \"%s\"\n", argv[i - 1],
                             argv[i]);
                return 64;
            }
        } else if (arg.starts_with("-") || folder != nullptr) {
            return Usage();
        } else {
            folder = argv[i];
        }
    }
    if (folder == nullptr) {
        return Usage();
    }
    std::string error;
    if (!Sim::WriteReport(folder, options, &error)) {
        std::fprintf(stderr, "REPORT: %s\n", error.c_str());
        return 1;
    }
    std::printf("REPORT: wrote %s/index.html\n", folder);
    return 0;
}
