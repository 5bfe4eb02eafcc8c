#pragma once

// The readers each harness drives, as plain functions: the harnesses give them the fuzzer's inputs, and
// the test suite (tests/fuzz) gives them every finding kept in fuzz/findings/, without libFuzzer.
// Each returns the refusal it met (empty when the input was taken) and, in `fault`, what no input may
// cause: a round trip that does not hold, an exception of the wrong kind. The readers' own messages go
// to the log.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/consent/PolicyViewStyle.hpp"
#include "game/economy/SlotsPickerData.hpp"
#include "game/flow/SoundResources.hpp"
#include "game/foundation/ComboConfig.hpp"
#include "game/foundation/CommonData.hpp"
#include "game/foundation/LevelsContainer.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/foundation/ObstaclesResources.hpp"
#include "game/foundation/RoadConfig.hpp"
#include "game/foundation/SaveData.hpp"
#include "game/foundation/SkinsResources.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace FuzzTargets {

struct Outcome {
    std::string refusal;
    std::string fault;
};

// The save: refused with a SaveFormatError or read; what is read and written back reads again and
// writes the same bytes a second time. The same bytes as the file on disk then go through the provider
// that picks between the save and its backup. Needs the game's records registered (RegisterGameTypes).
inline Outcome Save(std::string_view text, const FuzzSupport::Scratch& scratch) {
    using Ostrel::SaveServices::SaveData;
    using Ostrel::SaveServices::SaveFormatError;
    Outcome out;
    try {
        const SaveData first = SaveData::FromJson(text);
        const std::string written = first.ToJson();
        try {
            const std::string again = SaveData::FromJson(written).ToJson();
            if (again != written)
                out.fault = "the second write differs\n--- first:\n" + written + "\n--- second:\n" + again;
        } catch (const SaveFormatError& e) {
            out.fault =
                "what was written back is refused: " + std::string(e.what()) + "\n--- written:\n" + written;
        }
    } catch (const SaveFormatError& e) {
        out.refusal = e.what();
    } catch (const Ostrel::SaveServices::SaveTooLargeError& e) {
        out.refusal = e.what();  // read, but its records would write a file longer than a save can be
    }
    scratch.Write(Ostrel::SaveServices::LocalSaveProvider::FileName, text);
    Ostrel::SaveServices::LocalSaveProvider provider(scratch.Root());
    (void)provider.LoadSave();
    scratch.Clear();
    return out;
}

// Preferences: any bytes in "preferences.json" open; broken files are set aside.
inline Outcome Preferences(std::string_view text, const FuzzSupport::Scratch& scratch) {
    scratch.Write("preferences.json", text);
    Engine::Preferences preferences;
    preferences.Open(scratch.Root());
    (void)preferences.GetInt("Sound", 1);
    (void)preferences.HasKey("Vibration");
    scratch.Clear();
    return {};
}

// A copy of the game's data in the scratch folder, for the harnesses that read designer files.
inline void CopyGameData(const FuzzSupport::Scratch& scratch, const std::filesystem::path& data) {
    std::filesystem::copy(data, scratch.Root(), std::filesystem::copy_options::recursive);
}

template <class T>
void ReadTable(Engine::Runtime& runtime, Outcome& out) {
    try {
        (void)Engine::LoadAsset<T>(runtime, "fuzz/Input");
    } catch (const Engine::FieldError& e) {
        out.refusal += std::string(e.what()) + "\n";  // refused with a message naming the file
    }
}

// Designer data tables: the bytes are "fuzz/Input.json" in a copy of the game's data (CopyGameData),
// read as each of the nine kinds of table in turn; only FieldError may come out.
inline Outcome Data(std::string_view text, const FuzzSupport::Scratch& scratch) {
    Outcome out;
    scratch.Write("fuzz/Input.json", text);
    Backends::HeadlessPlatform platform;
    auto runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{scratch.Root(), {}, 1});
    Ostrel::RegisterGameTypes(runtime->GetRegistry());
    ReadTable<Ostrel::Data::LevelsContainer>(*runtime, out);
    ReadTable<Ostrel::Data::RoadConfig>(*runtime, out);
    ReadTable<Ostrel::Data::ComboConfig>(*runtime, out);
    ReadTable<Ostrel::Data::CommonData>(*runtime, out);
    ReadTable<Ostrel::Data::ObstaclesResources>(*runtime, out);
    ReadTable<Ostrel::Data::SkinsResources>(*runtime, out);
    ReadTable<Ostrel::UI::ShopSystem::SlotsPickerData>(*runtime, out);
    ReadTable<Ostrel::Managers::AudioSystem::SoundResources>(*runtime, out);
    ReadTable<PolicyPopup::PolicyViewStyle>(*runtime, out);
    return out;
}

// Scene and template files: "fuzz/Input.json" in a copy of the game's data, loaded once as a scene and
// once as a template. Includes and template copies may name the game's own parts and templates, or
// "fuzz/Input" itself.
inline Outcome Scene(std::string_view text, const FuzzSupport::Scratch& scratch) {
    scratch.Write("fuzz/Input.json", text);
    Backends::HeadlessPlatform platform;
    const auto newRuntime = [&] {
        auto runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{scratch.Root(), {}, 1});
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        return runtime;
    };
    {
        auto runtime = newRuntime();
        runtime->LoadScene(runtime->AddSceneFileToBuild("Fuzz", "fuzz/Input"));
    }
    {
        auto runtime = newRuntime();
        (void)runtime->LoadTemplate("fuzz/Input");
    }
    return {};
}

// The localization resource: any bytes as the XML text resource build a source (or one that shows
// every key), and lookups, indexes and language changes on it answer.
inline Outcome Localization(std::string_view text, const FuzzSupport::Scratch& scratch) {
    using OstrelTools::OstrelTextSource;
    scratch.Write("Fuzz.xml", text);
    Backends::HeadlessPlatform platform;
    platform.SetSystemLanguage("ru-RU");
    Engine::RuntimeOptions options;
    options.dataFolder = scratch.Root();
    auto runtime = std::make_unique<Engine::Runtime>(platform, options);
    auto& source = runtime->CreateObject("Texts").AddComponent<OstrelTextSource>();
    source.resource = "Fuzz";
    (void)source.GetLocalText("Play");
    (void)source.GetLocalText("Play", "Shop");
    const int total = source.KeysTotal();
    (void)source.GetLocalText(0);
    (void)source.GetLocalText(total > 0 ? total - 1 : 0);
    (void)source.GetLocalText(total);
    (void)source.GetLocalText(-1);
    for (const std::string& code : std::vector<std::string>(source.GetLanguageCodes())) {
        source.ChangeLanguage(code);
        (void)source.GetLocalText("Play");
    }
    source.ChangeLanguage("XX");
    (void)source.GetLocalText("Play");
    source.Init(true);
    (void)source.GetLocalText(OstrelTextSource::Key{"Play", "Shop"});
    runtime.reset();
    return {};
}

}  // namespace FuzzTargets
