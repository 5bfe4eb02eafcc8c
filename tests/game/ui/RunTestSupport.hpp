/*
 * Builds a run's screens in code on top of the flow tests' world, so that tests can reach each
 * part directly. Begin creates the runtime and registers one scene whose callback lets the base
 * build its services first and then has BuildRun add and wire the rest. The switches a test sets,
 * such as tutorialEnable and roadConfig, are read during that build and so must be set before
 * Begin. The object pointers belong to the runtime: they are filled by the build, dangle once the
 * runtime is reset, and are filled again by Relaunch. Small helpers then play touches and races
 * without stepping frames.
 */
#pragma once

#include <string>
#include <utility>

#include "../flow/FlowTestSupport.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/economy/ComboBonusController.hpp"
#include "game/economy/CurrencyPanel.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/MainScene.hpp"
#include "game/flow/TutorialManager.hpp"
#include "game/player/FinalHeadController.hpp"
#include "game/player/FireworksController.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/ui/InGameWindow.hpp"
#include "game/ui/StartWindowController.hpp"
#include "game/ui/TutorialWindow.hpp"
#include "services/PlatformServices.hpp"

namespace RunTest {

using namespace Ostrel;

// The flow services plus everything of a run's screens, built in code in scene order: the joystick,
// the start, in-game, race and tutorial windows, the head and the fireworks, the player (without
// a road), and the scene start script last.
struct RunWorld : FlowTest::FlowWorld {
    bool tutorialEnable = true;
    // Not reset by Relaunch, so it goes on counting over both sessions.
    int startWindowShows = 0;
    bool reshowStartWindow = false;                // shows the start window again the first time it is hidden
    // Shared with the runtime's asset, so the same values serve again after a Relaunch.
    std::shared_ptr<Data::RoadConfig> roadConfig;  // none: the race window's own values

    // From here on, plain pointers to components and objects that the runtime owns; null until
    // Begin has built the scene.
    Managers::ScoreSystem::ScoreManager* score = nullptr;
    TutorialManager* tutorial = nullptr;
    Engine::TouchArea* joystick = nullptr;
    UI::StartWindow::StartWindowController* startWindow = nullptr;
    Engine::Button* noAdsButton = nullptr;
    Engine::RichText* startLevelText = nullptr;
    UI::InGameWindow::InGameWindow* inGame = nullptr;
    Engine::Image* progressFill = nullptr;
    Engine::Image* damage = nullptr;
    Managers::ScoreSystem::ComboBonusController* combo = nullptr;
    Managers::CurrencySystem::CurrencyPanel* totalPanel = nullptr;
    UI::Tutorial::TutorialWindow* tutorialWindow = nullptr;
    Engine::GameObject* holdDown = nullptr;
    Engine::GameObject* releaseUp = nullptr;
    Engine::GameObject* tapQuickly = nullptr;
    Engine::Button* tapButton = nullptr;
    Game::Race::FinalHeadController* head = nullptr;
    Game::Race::FireworksController* fireworks = nullptr;
    Engine::ParticleEffect* spark = nullptr;
    Engine::ParticleEffect* ray = nullptr;
    Game::Player::PlayerMoveController* player = nullptr;

    using FlowWorld::FlowWorld;

    // Builds the scene and runs its first frame (every Start, then the scene start script).
    void Begin() {
        Managers::LoadingManager::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 1});
        Services::InstallPlatformServices(*runtime);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        // The callback runs on each load of the scene. Build has to come first, because BuildRun
        // works on the game manager, race window, audio and other parts that it takes from the
        // base.
        runtime->AddSceneToBuild("Game", [this](Engine::Runtime& rt, Engine::Scene&) {
            Build(rt);
            BuildRun(rt);
        });
        runtime->LoadScene(0);
        Step(0.0);
    }
    // The application closed and started again on the same save.
    void Relaunch() {
        // Closed explicitly before Begin: the assignment there would construct the new runtime
        // while the old one was still alive, and so before the old one had finished with the save
        // folder.
        runtime.reset();
        Begin();
    }

    void BuildRun(Engine::Runtime& rt) {
        // The object that carries the game manager also carries the other services. The score
        // manager is added to it here, while the tutorial and currency managers are already there
        // and only get their references.
        Engine::GameObject& services = game->GetGameObject();
        score = &services.AddComponent<Managers::ScoreSystem::ScoreManager>();
        score->levelManager = levels;
        // Without a config the data manager is left as the base built it.
        if (roadConfig)
            services.GetComponent<Data::DataManager>()->roadConfig =
                Engine::Asset<Data::RoadConfig>(roadConfig, "test/road");
        tutorial = services.GetComponent<TutorialManager>();
        tutorial->loadingManager = loading;
        tutorial->tutorialEnable = tutorialEnable;
        auto* currency = services.GetComponent<Managers::CurrencySystem::CurrencyManager>();
        currency->loadingManager = loading;
        currency->gameManager = game;
        score->currencyManager = currency;
        // Works on a copy, so the sound set the base made keeps its contents, and adds the
        // fireworks clip to it. The copy then replaces the audio manager's resources.
        auto sounds = std::make_shared<Managers::AudioSystem::SoundResources>(*audio->resources.Get());
        sounds->assets.push_back({Managers::AudioSystem::UISounds::Fireworks, "fireworks"});
        audio->resources = Engine::Asset<Managers::AudioSystem::SoundResources>(sounds, "test/run-sounds");
        // The race window's parent serves as the canvas, which makes the windows below its
        // siblings.
        Engine::Transform& canvas = *race->GetTransform().GetParent();

        auto& joystickObject = rt.CreateObject("Joystick", &canvas);
        joystick = &joystickObject.AddComponent<Engine::TouchArea>();
        // The race takes taps from two places, the whole joystick area and its own button.
        race->tapArea = joystick;
        tapButton = &rt.CreateObject("Tap", &race->GetTransform()).AddComponent<Engine::Button>();
        race->tapButton = tapButton;

        auto& startObject = rt.CreateObject("StartWindow", &canvas);
        startWindow = &startObject.AddComponent<UI::StartWindow::StartWindowController>();
        noAdsButton = &rt.CreateObject("NoAds", &startObject.GetTransform()).AddComponent<Engine::Button>();
        startLevelText =
            &rt.CreateObject("Level", &startObject.GetTransform()).AddComponent<Engine::RichText>();
        startWindow->noAdsButton = noAdsButton;
        startWindow->levelText = startLevelText;
        startWindow->gameSettingsManager = settings;
        startWindow->loadingManager = loading;
        startWindow->levelManager = levels;
        startWindow->joystick = joystick;
        // Both handlers are attached during the build, before the first frame, so a window shown
        // by the scene start script is counted too.
        startWindow->WindowShowEvent += [this] { ++startWindowShows; };
        startWindow->WindowHideEvent += [this] {
            // The flag is read and cleared in one step before the window is shown again. The next
            // hide therefore finds it false and lets the window stay hidden.
            if (!std::exchange(reshowStartWindow, false))
                return;
            startWindow->ShowWindow();
        };

        auto& inGameObject = rt.CreateObject("InGameWindow", &canvas);
        inGame = &inGameObject.AddComponent<UI::InGameWindow::InGameWindow>();
        progressFill =
            &rt.CreateObject("Progress", &inGameObject.GetTransform()).AddComponent<Engine::Image>();
        // The bar is an image drawn by its fill amount, and it starts empty.
        progressFill->SetType(Engine::ImageType::Filled);
        progressFill->SetFillAmount(0.0f);
        damage = &rt.CreateObject("Damage", &inGameObject.GetTransform()).AddComponent<Engine::Image>();
        auto& comboObject = rt.CreateObject("Combo", &inGameObject.GetTransform());
        // Controller and label sit on the same object, as they do for the total below.
        combo = &comboObject.AddComponent<Managers::ScoreSystem::ComboBonusController>();
        combo->comboText = &comboObject.AddComponent<Engine::Text>();
        auto& totalObject = rt.CreateObject("Total", &inGameObject.GetTransform());
        totalPanel = &totalObject.AddComponent<Managers::CurrencySystem::CurrencyPanel>();
        totalPanel->currencyCounterText = &totalObject.AddComponent<Engine::RichText>();
        inGame->fillImage = progressFill;
        inGame->damageImage = damage;
        // A red at 0.2 alpha, set here so that tests have a known damage colour to compare with.
        inGame->damagePanelColor = {1.0f, 0.1f, 0.1f, 0.2f};
        inGame->comboBonusController = combo;
        inGame->scoreTotalText = totalPanel;
        inGame->levelText =
            &rt.CreateObject("Level", &inGameObject.GetTransform()).AddComponent<Engine::RichText>();

        auto& playerObject = rt.CreateObject("Player");
        // Created ahead of the tutorial window, which needs a pointer to it.
        player = &playerObject.AddComponent<Game::Player::PlayerMoveController>();
        player->joystick = joystick;

        auto& tutorialObject = rt.CreateObject("TutorialWindow", &canvas);
        tutorialWindow = &tutorialObject.AddComponent<UI::Tutorial::TutorialWindow>();
        holdDown = &rt.CreateObject("HoldDown", &tutorialObject.GetTransform());
        releaseUp = &rt.CreateObject("ReleaseUp", &tutorialObject.GetTransform());
        tapQuickly = &rt.CreateObject("TapQuickly", &tutorialObject.GetTransform());
        // One group object for each hint: hold, release and tap quickly. They are bare objects,
        // enough for a test to see which one is active.
        tutorialWindow->holdDownGroup = holdDown;
        tutorialWindow->releaseUpGroup = releaseUp;
        tutorialWindow->tapQuicklyGroup = tapQuickly;
        tutorialWindow->joystick = joystick;
        tutorialWindow->playerMoveController = player;
        // Closes the circle: the manager was set up at the top, before its window existed.
        tutorial->tutorialWindow = tutorialWindow;

        auto& headObject = rt.CreateObject("FinalHead");
        auto& model = headObject.AddComponent<Engine::MeshRenderer>();
        // Opaque from the start, so a head found at alpha 0 was hidden by its controller and not
        // by this setup.
        model.SetMaterialColor({0.9f, 0.7f, 0.6f, 1.0f});
        head = &headObject.AddComponent<Game::Race::FinalHeadController>();
        head->mat = &model;

        auto& fireworksObject = rt.CreateObject("Fireworks");
        fireworks = &fireworksObject.AddComponent<Game::Race::FireworksController>();
        spark =
            &rt.CreateObject("Spark", &fireworksObject.GetTransform()).AddComponent<Engine::ParticleEffect>();
        ray = &rt.CreateObject("Ray", &fireworksObject.GetTransform()).AddComponent<Engine::ParticleEffect>();
        // Looping effects do not run out by themselves, so when one is no longer playing,
        // something has stopped it.
        spark->looping = ray->looping = true;
        spark->playOnAwake = true;  // the scene starts without fireworks whatever the effects' settings
        fireworks->sparks = {spark};
        fireworks->rayFlashes = {ray};

        // The script's three references all exist by now, which is why it can be wired in one go.
        auto& scene = rt.CreateObject("MainScene").AddComponent<Managers::MainScene>();
        scene.loadingManager = loading;
        scene.tutorialManager = tutorial;
        scene.startWindowController = startWindow;
    }

    // A finger on the joystick area, and lifted.
    void Press() { joystick->OnPointerDown({}); }
    // Press and Lift call the touch area directly, with no raycast, so a window lying over the
    // joystick does not block them.
    void Lift() { joystick->OnPointerUp({}); }
    void Touch() {
        // Both halves happen within the same frame; no time passes between them.
        Press();
        Lift();
    }
    int Count(const std::string& clip) const {
        int n = 0;
        // The comparison adds 1 for each played clip of that name, so repeats count separately and
        // a clip never played gives 0.
        for (const auto& c : Clips())
            n += c == clip;
        return n;
    }
    // A race whose bar stands at `fill` when the slow motion ends.
    void Race(float fill) {
        game->RaceRoadStared();
        // Set after the race has begun, so that nothing the start does to the bar can overwrite
        // it. No frame runs before the end either, so the bar cannot drain: Race(0.4f) ends with
        // the bar at 0.4.
        race->progressBarFill->SetFillAmount(fill);
        game->RaceRoadEnd();
    }
};

}  // namespace RunTest
