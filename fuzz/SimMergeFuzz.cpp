// `trimline-sim merge` of two parts: the input is the two folders' meta.json, attempts.csv and
// careers.csv, cut at NUL bytes. A refusal writes no table; what is joined reads back with every row,
// every JSON line is JSON, and merging it again gives the same bytes (SimFuzzTargets::Merge).

#include <cstdio>
#include <cstdlib>

#include "SimFuzzTargets.hpp"

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("sim-merge");
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto out = SimFuzzTargets::Merge(FuzzSupport::Bytes(data, size), *g_scratch);
    if (!out.fault.empty()) {
        std::fprintf(stderr, "FUZZ: %s\n", out.fault.c_str());
        std::abort();
    }
    return 0;
}
