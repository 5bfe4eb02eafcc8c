// The localization resource: any bytes as the XML text resource build a source (or one that shows every
// key), and lookups, indexes and language changes on it answer without a crash
// (FuzzTargets::Localization).

#include "FuzzTargets.hpp"

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("localization");
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)FuzzTargets::Localization(FuzzSupport::Bytes(data, size), *g_scratch);
    return 0;
}
