// Preferences: any bytes in "preferences.json" open without a crash, broken files are set aside.

#include "FuzzSupport.hpp"
#include "engine/core/Preferences.hpp"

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
    g_scratch->Write("preferences.json", FuzzSupport::Bytes(data, size));
    Engine::Preferences preferences;
    preferences.Open(g_scratch->Root());
    (void)preferences.GetInt("Sound", 1);
    (void)preferences.HasKey("Vibration");
    g_scratch->Clear();
    return 0;
}
