// The save file: any bytes are either refused with a SaveFormatError or read; what is read and written
// back reads again, and writes the same bytes a second time (FuzzTargets::Save).

#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    Engine::ComponentRegistry registry;
    Ostrel::RegisterGameTypes(registry);  // also fills the table of the save's records
    static FuzzSupport::Scratch scratch("save");
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzTargets::Outcome out = FuzzTargets::Save(FuzzSupport::Bytes(data, size), *g_scratch);
    if (!out.fault.empty()) {
        std::fprintf(stderr, "FUZZ: save round trip: %s\n", out.fault.c_str());
        std::abort();
    }
    return 0;
}
