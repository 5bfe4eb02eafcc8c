// The save file: any bytes are either refused with a SaveFormatError or read; what is read and written
// back reads again, and writes the same bytes a second time. The same bytes as the file on disk go
// through the provider that picks between the save and its backup.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "game/GameSetup.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/foundation/SaveData.hpp"

using Ostrel::SaveServices::LocalSaveProvider;
using Ostrel::SaveServices::SaveData;
using Ostrel::SaveServices::SaveFormatError;

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "FUZZ: save round trip: %s\n%s\n", what, detail.c_str());
    std::abort();
}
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
    const auto text = FuzzSupport::Bytes(data, size);
    try {
        const SaveData first = SaveData::FromJson(text);
        const std::string written = first.ToJson();
        std::string again;
        try {
            again = SaveData::FromJson(written).ToJson();
        } catch (const SaveFormatError& e) {
            Fail("what was written back is refused", std::string(e.what()) + "\n--- written:\n" + written);
        }
        if (again != written)
            Fail("the second write differs", "--- first:\n" + written + "\n--- second:\n" + again);
    } catch (const SaveFormatError&) {
        // refused with a message: what a broken file should get
    }

    g_scratch->Write(LocalSaveProvider::FileName, text);
    LocalSaveProvider provider(g_scratch->Root());
    (void)provider.LoadSave();
    g_scratch->Clear();
    return 0;
}
