// Preferences: any bytes in "preferences.json" open without a crash, broken files are set aside
// (FuzzTargets::Preferences).

#include "FuzzTargets.hpp"

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("preferences");
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)FuzzTargets::Preferences(FuzzSupport::Bytes(data, size), *g_scratch);
    return 0;
}
