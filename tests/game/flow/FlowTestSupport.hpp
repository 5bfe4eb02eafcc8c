/*
 * Builds a small game scene in code and steps it without a display, so tests can drive the game's
 * managers with known numbers. A test sets the values it needs on a FlowWorld and calls Start,
 * which creates the runtime and loads a single scene whose loader calls Build. From then on the
 * world's pointers lead to the built components, and Step and RunFor advance the frames. Restart
 * begins a new run on the same folder, so what was saved is read back.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/ui/Image.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/flow/TutorialManager.hpp"
#include "game/flow/VibrationManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/foundation/StateProvider.hpp"
#include "game/GameSetup.hpp"
#include "game/player/RaceWindow.hpp"
#include "game/road/GamePathController.hpp"
#include "game/ui/LoadingWindow.hpp"
#include "services/PlatformServices.hpp"

namespace FlowTest {

using namespace Ostrel;
using namespace Ostrel::Managers;

// A level of one sector whose length tells the levels apart: a test that reads 20 knows that the
// second level is loaded.
inline Data::LevelData Level(const std::string& name, float length) {
    Data::LevelData l;
    l.LevelName = name;
    Data::RoadSector s;
    s.SectorLenght = length;
    l.RoadSectors.push_back(s);
    return l;
}

// The game scene's services, built in code with small data: three levels, the given health.
struct FlowWorld {
    std::filesystem::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    // Build and Start read these settings, so a change made after Start takes effect only at the
    // next Restart.
    int heroHealth = 3;
    float hitGrace = 0.0f;
    bool haptics = true;  // the platform's haptics installed, as the app does

    // Null until Start. The runtime's objects own what these point to, and each Restart fills them
    // anew, so a copy kept by a test goes stale.
    GameManager* game = nullptr;
    LoadingManager* loading = nullptr;
    LevelManager* levels = nullptr;
    GameSettingsSystem::GameSettingsManager* settings = nullptr;
    AudioSystem::AudioController* audio = nullptr;
    VibrationSystem::VibrationManager* vibration = nullptr;
    Road::GamePathController* road = nullptr;
    Game::Race::RaceWindow* race = nullptr;
    UI::Loading::LoadingWindow* loadingWindow = nullptr;

    // With fresh false an existing folder is kept, so a world can begin on a save already there.
    // The folder is not created here; a test that writes its own save first must do that.
    explicit FlowWorld(const std::string& name, bool fresh = true) {
        folder = std::filesystem::temp_directory_path() / ("trimline-flow-" + name + "-" + std::to_string(::getpid()));
        if (fresh) std::filesystem::remove_all(folder);
    }

    void Start() {
        // Whether a load is the run's first is remembered outside the runtime. Without this call a
        // restarted world would still count as mid-run and take the 1 s load instead of the 2 s
        // one.
        LoadingManager::BeginNewRun();
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 1});
        if (haptics)
            Services::InstallPlatformServices(*runtime);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        // The lambda keeps this world's address, so the world must stay where it is while the
        // runtime lives.
        runtime->AddSceneToBuild("Game", [this](Engine::Runtime& rt, Engine::Scene&) { Build(rt); });
        runtime->LoadScene(0);
    }

    void Build(Engine::Runtime& rt) {
        auto& services = rt.CreateObject("Services");
        services.AddComponent<SaveServices::StateProvider>();
        auto& data = services.AddComponent<Data::DataManager>();
        auto levelsData = std::make_shared<Data::LevelsContainer>();
        levelsData->levels = {Level("One", 10), Level("Two", 20), Level("Three", 30)};
        data.levelsContainer = Engine::Asset<Data::LevelsContainer>(levelsData, "test/levels");
        auto common = std::make_shared<Data::CommonData>();
        common->heroHealth = heroHealth;
        common->hitGraceSeconds = hitGrace;
        data.commonData = Engine::Asset<Data::CommonData>(common, "test/common");

        auto sounds = std::make_shared<AudioSystem::SoundResources>();
        // Only the first entry spells out std::pair; the braces after it are converted to that
        // type. Coins is left out, and a test relies on a sound without an entry playing nothing.
        for (auto [s, clip] : {std::pair{AudioSystem::UISounds::Click, "click"}, {AudioSystem::UISounds::Winner, "winner"},
                               {AudioSystem::UISounds::Defeat, "defeat"}, {AudioSystem::UISounds::StartShot, "start"},
                               {AudioSystem::UISounds::RouletteLoop, "roulette"},
                               {AudioSystem::UISounds::BuySkin, "buyskin"}})
            sounds->assets.push_back({s, clip});

        auto& canvas = rt.CreateObject("Canvas");
        auto& raceObject = rt.CreateObject("RaceWindow", &canvas.GetTransform());
        race = &raceObject.AddComponent<Game::Race::RaceWindow>();
        auto& bar = rt.CreateObject("Bar", &raceObject.GetTransform());
        race->progressBarFill = &bar.AddComponent<Engine::Image>();
        race->progressBarFill->SetType(Engine::ImageType::Filled);

        auto& loadingObject = rt.CreateObject("LoadingWindow", &canvas.GetTransform());
        auto& item = rt.CreateObject("Item", &loadingObject.GetTransform());
        // The place the item has to return to when the window hides; a test compares it exactly.
        item.GetTransform().SetLocalPosition({-100, 5, 0});
        loadingWindow = &loadingObject.AddComponent<UI::Loading::LoadingWindow>();
        loadingWindow->progressItem = &item.GetTransform();
        // The item's x follows progress times this value, not a blend from its start: halfway
        // through a 2 s load the test expects 100.
        loadingWindow->maxItemPosition = {200, 10};

        road = &rt.CreateObject("Road").AddComponent<Road::GamePathController>();
        loading = &services.AddComponent<LoadingManager>();
        loading->loadingWindow = loadingWindow;
        // Three different times show which case was chosen: 3 s for the first start after
        // installation, 2 s for a later run's first load, 1 s between levels.
        loading->firstLoadAppTime = 3.0f;
        loading->loadAppTime = 2.0f;
        loading->interstitialLoadTime = 1.0f;

        // References are filled in after AddComponent returns, so a component cannot rely on them
        // while it is being added. The level manager is made after the game manager and is linked
        // back further down.
        game = &services.AddComponent<GameManager>();
        game->loadingManager = loading;
        game->raceWindow = race;
        levels = &services.AddComponent<LevelManager>();
        levels->loadingManager = loading;
        levels->gamePathController = road;
        game->levelManager = levels;
        services.AddComponent<TutorialManager>();
        settings = &services.AddComponent<GameSettingsSystem::GameSettingsManager>();
        settings->loadingManager = loading;
        services.AddComponent<Ostrel::Managers::ShopSystem::ShopManager>();
        services.AddComponent<Ostrel::Managers::CurrencySystem::CurrencyManager>();

        auto& audioObject = rt.CreateObject("Audio");
        audioObject.AddComponent<Engine::AudioSource>();
        audio = &audioObject.AddComponent<AudioSystem::AudioController>();
        audio->settingsManager = settings;
        audio->resources = Engine::Asset<AudioSystem::SoundResources>(sounds, "test/sounds");
        vibration = &audioObject.AddComponent<VibrationSystem::VibrationManager>();
        vibration->gameSettingsManager = settings;
    }

    void Step(double seconds = 1.0 / 60.0) { platform.Step(*runtime, seconds); }
    void RunFor(double seconds) { platform.RunFor(*runtime, seconds, 1.0 / 60.0); }
    // The old runtime is destroyed first, so two never share the folder. The platform object stays
    // the same across the restart.
    void Restart() {
        runtime.reset();
        Start();
    }
    // Lists the clip of each logged request in order, whatever its kind, so a stop appears like a
    // start. Tests that must tell them apart read AudioLog itself.
    std::vector<std::string> Clips() const {
        std::vector<std::string> out;
        for (const auto& r : platform.AudioLog()) out.push_back(r.clip);
        return out;
    }
};

}  // namespace FlowTest
