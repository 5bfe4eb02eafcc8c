// Designer data tables (levels, road, combo, common data, obstacles, skins, slots, sounds, policy
// styles): the bytes are the file "fuzz/Input.json" in a copy of the game's data, read as each kind of
// table in turn. A table that cannot be used is refused with a FieldError naming the file.

#include <filesystem>
#include <memory>

#include "FuzzSupport.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/consent/PolicyViewStyle.hpp"
#include "game/economy/SlotsPickerData.hpp"
#include "game/flow/SoundResources.hpp"
#include "game/foundation/ComboConfig.hpp"
#include "game/foundation/CommonData.hpp"
#include "game/foundation/LevelsContainer.hpp"
#include "game/foundation/ObstaclesResources.hpp"
#include "game/foundation/RoadConfig.hpp"
#include "game/foundation/SkinsResources.hpp"

#ifndef TRIMLINE_DATA_DIR
#error "the harness copies the game's data from TRIMLINE_DATA_DIR"
#endif

namespace {
FuzzSupport::Scratch* g_scratch = nullptr;

template <class T>
void Read(Engine::Runtime& runtime) {
    try {
        (void)Engine::LoadAsset<T>(runtime, "fuzz/Input");
    } catch (const Engine::FieldError&) {
        // refused with a message naming the file
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static FuzzSupport::Scratch scratch("data");
    g_scratch = &scratch;
    std::filesystem::copy(TRIMLINE_DATA_DIR, scratch.Root(), std::filesystem::copy_options::recursive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_scratch->Write("fuzz/Input.json", FuzzSupport::Bytes(data, size));
    Backends::HeadlessPlatform platform;
    auto runtime =
        std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{g_scratch->Root(), {}, 1});
    Ostrel::RegisterGameTypes(runtime->GetRegistry());
    Read<Ostrel::Data::LevelsContainer>(*runtime);
    Read<Ostrel::Data::RoadConfig>(*runtime);
    Read<Ostrel::Data::ComboConfig>(*runtime);
    Read<Ostrel::Data::CommonData>(*runtime);
    Read<Ostrel::Data::ObstaclesResources>(*runtime);
    Read<Ostrel::Data::SkinsResources>(*runtime);
    Read<Ostrel::UI::ShopSystem::SlotsPickerData>(*runtime);
    Read<Ostrel::Managers::AudioSystem::SoundResources>(*runtime);
    Read<PolicyPopup::PolicyViewStyle>(*runtime);
    return 0;
}
