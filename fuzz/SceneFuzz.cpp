// Scene and template files: the bytes are the file "fuzz/Input.json" in a copy of the game's data, loaded
// once as a scene and once as a template. Includes and template copies may name the game's own parts
// and templates, or "fuzz/Input" itself (FuzzTargets::Scene).

#include "FuzzTargets.hpp"

#ifndef TRIMLINE_DATA_DIR
#error "the harness copies the game's data from TRIMLINE_DATA_DIR"
#endif

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("scene");
    g_scratch = &scratch;
    FuzzTargets::CopyGameData(scratch, TRIMLINE_DATA_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)FuzzTargets::Scene(FuzzSupport::Bytes(data, size), *g_scratch);
    return 0;
}
