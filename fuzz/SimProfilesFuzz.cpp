// The balancing tool's profiles file (data/sim/profiles.json as `--profiles` names it), through
// Sim::ParseProfiles: refused with a message naming the file, or read within every field's bounds
// (SimFuzzTargets::Profiles).

#include <cstdio>
#include <cstdlib>

#include "SimFuzzTargets.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto out = SimFuzzTargets::Profiles(FuzzSupport::Bytes(data, size));
    if (!out.fault.empty()) {
        std::fprintf(stderr, "FUZZ: %s\n", out.fault.c_str());
        std::abort();
    }
    return 0;
}
