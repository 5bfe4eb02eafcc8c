// Scene and template files: the bytes are the file "fuzz/Input.json" in a copy of the game's data, loaded
// once as a scene and once as a template. Includes and template copies may name the game's own parts
// and templates, or "fuzz/Input" itself.

#include <filesystem>
#include <memory>

#include "FuzzSupport.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"

#ifndef TRIMLINE_DATA_DIR
#error "the harness copies the game's data from TRIMLINE_DATA_DIR"
#endif

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;

std::unique_ptr<Engine::Runtime> NewRuntime(Backends::HeadlessPlatform& platform) {
    auto runtime =
        std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{g_scratch->Root(), {}, 1});
    Ostrel::RegisterGameTypes(runtime->GetRegistry());
    return runtime;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("scene");
    g_scratch = &scratch;
    std::filesystem::copy(TRIMLINE_DATA_DIR, scratch.Root(), std::filesystem::copy_options::recursive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_scratch->Write("fuzz/Input.json", FuzzSupport::Bytes(data, size));
    Backends::HeadlessPlatform platform;
    {
        auto runtime = NewRuntime(platform);
        runtime->LoadScene(runtime->AddSceneFileToBuild("Fuzz", "fuzz/Input"));
    }
    {
        auto runtime = NewRuntime(platform);
        (void)runtime->LoadTemplate("fuzz/Input");
    }
    return 0;
}
