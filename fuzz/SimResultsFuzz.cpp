// A results folder of the balancing tool through its report: the input is meta.json, attempts.csv
// and careers.csv, cut at NUL bytes, in a scratch folder, and Sim::WriteReport reads them one row at a
// time. A refusal names the file (and line) and leaves no page (SimFuzzTargets::Results).

#include <cstdio>
#include <cstdlib>

#include "SimFuzzTargets.hpp"

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("sim-results");
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto out = SimFuzzTargets::Results(FuzzSupport::Bytes(data, size), *g_scratch);
    if (!out.fault.empty()) {
        std::fprintf(stderr, "FUZZ: %s\n", out.fault.c_str());
        std::abort();
    }
    return 0;
}
