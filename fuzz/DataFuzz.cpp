// Designer data tables (levels, road, combo, common data, obstacles, skins, slots, sounds, policy
// styles): the bytes are the file "fuzz/Input.json" in a copy of the game's data, read as each kind of
// table in turn. A table that cannot be used is refused with a FieldError naming the file
// (FuzzTargets::Data).

#include "FuzzTargets.hpp"

#ifndef TRIMLINE_DATA_DIR
#error "the harness copies the game's data from TRIMLINE_DATA_DIR"
#endif

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("data");
    g_scratch = &scratch;
    FuzzTargets::CopyGameData(scratch, TRIMLINE_DATA_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)FuzzTargets::Data(FuzzSupport::Bytes(data, size), *g_scratch);
    return 0;
}
