#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/analytics/OstrelFirebaseAnalytics.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/ui/StartWindowController.hpp"
#include "services/PlatformServices.hpp"
#include "services/analytics/LocalAnalytics.hpp"

namespace HudTest {

// The shipped game scene on the headless platform, with the services the app installs, in a private
// folder of its own that later sessions (Relaunch) reuse.
struct GameSceneWorld {
    std::filesystem::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    bool policyAccepted = true;
    // Set: the analytics service is installed with this check result instead of the app's own.
    std::optional<Services::DependencyStatus> forcedStatus;

    Ostrel::Managers::GameManager* game = nullptr;
    Ostrel::Managers::LoadingManager* loading = nullptr;
    Ostrel::Managers::CurrencySystem::CurrencyManager* currency = nullptr;
    Ostrel::Managers::ScoreSystem::ScoreManager* score = nullptr;

    explicit GameSceneWorld(const std::string& name) {
        folder = std::filesystem::temp_directory_path() /
                 ("trimline-hud-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    ~GameSceneWorld() {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }

    void Start() {
        Ostrel::Managers::LoadingManager::BeginNewRun();
        Ads::InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 3});
        if (forcedStatus) {
            Services::LocalAnalytics::Options options;
            options.folder = folder;
            options.forcedStatus = forcedStatus;
            runtime->Modules().Install<Services::IAnalytics>(
                std::make_unique<Services::LocalAnalytics>(options));
        } else {
            Services::InstallPlatformServices(*runtime);
        }
        if (policyAccepted)
            runtime->GetPreferences().SetInt(
                Ostrel::Analytics::OstrelFirebaseAnalytics::PrivacyPolicyAcceptedKey, 1);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        Ostrel::AddBuildScenes(*runtime);
        runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
        platform.Step(*runtime, 0.0);
        Find();
    }
    void Find() {
        game = Ostrel::Managers::GameManager::Instance();
        loading = runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>();
        currency = runtime->FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>();
        score = Ostrel::Managers::ScoreSystem::ScoreManager::Instance();
    }
    // The application closed (every service written out) and opened again on the same folder.
    void Relaunch() {
        runtime.reset();
        Start();
    }

    void Run(double seconds) { platform.RunFor(*runtime, seconds, 0.02); }
    // The first load's loading screen has gone.
    void PassLoading() { Run(3.1); }
    // The first touch of a run, on the joystick area in the middle of the screen.
    void TouchToStart() { Tap(Object("Joystick")); }
    void Tap(const Engine::GameObject& object) {
        const glm::vec2 at = object.GetComponent<Engine::RectTransform>()->GetScreenRect().Center();
        platform.PointerDown(at);
        platform.Step(*runtime, 0.02);
        platform.PointerUp(at);
        platform.Step(*runtime, 0.02);
    }
    Engine::GameObject& Object(const std::string& path) const {
        return runtime->Find("Canvas", true)->GetTransform().Find(path)->GetGameObject();
    }
    int Level() const { return game->GetCurrentLevel(); }

    Services::LocalAnalytics* Analytics() const {
        return dynamic_cast<Services::LocalAnalytics*>(runtime->Modules().Find<Services::IAnalytics>());
    }
    // The analytics file's event names, in order (read after a Relaunch or with the runtime gone).
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const auto& e : Services::LocalAnalytics::ReadEvents(folder / "analytics.jsonl"))
            names.push_back(e.value("event", ""));
        return names;
    }
};

}  // namespace HudTest
