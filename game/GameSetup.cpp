/*
 * Sets up the game on top of an engine runtime: which component types exist, which records the
 * save file can hold, and which scenes make up the build. RegisterGameTypes fills the registry
 * handed to it and the save's type table, and belongs before any scene, template or data table is
 * read through that registry. AddBuildScenes then reads the "build" JSON resource and adds its
 * scenes to the runtime in the order of the list, while GameSceneIndex reads the same list again
 * to find the game scene's position in it. Both go through ReadBuildList and SceneNameOf, so they
 * agree on what a valid list is and how a scene is named. BeginNewRun stands apart and passes a
 * new run on to classes that are called without an instance.
 */
#include "game/GameSetup.hpp"

#include <new>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MediaComponents.hpp"
#include "engine/paths/PathComponents.hpp"
#include "engine/physics/PhysicsComponents.hpp"
#include "engine/ui/UiComponents.hpp"
#include "engine/ui/UiTexts.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdmobRewardedAds.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/analytics/OstrelFirebaseAnalytics.hpp"
#include "game/consent/LinkOpener.hpp"
#include "game/consent/PolicyManager.hpp"
#include "game/consent/PolicyView.hpp"
#include "game/consent/PolicyWindow.hpp"
#include "game/ads/TestAdmobController.hpp"
#include "game/economy/ComboBonusController.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/CurrencyPanel.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/economy/SlotController.hpp"
#include "game/economy/SlotsPickerController.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/flow/MainScene.hpp"
#include "game/flow/TutorialManager.hpp"
#include "game/flow/VibrationManager.hpp"
#include "game/foundation/FoundationComponents.hpp"
#include "game/foundation/StateProvider.hpp"
#include "game/foundation/StateTypes.hpp"
#include "game/localization/GUILocalizationTool.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"
#include "game/localization/OstrelLocalizeMe.hpp"
#include "game/player/ContactTriggers.hpp"
#include "game/player/FinalHeadController.hpp"
#include "game/player/FireworksController.hpp"
#include "game/player/HairController.hpp"
#include "game/player/ObstacleController.hpp"
#include "game/player/RaceWindow.hpp"
#include "game/road/FinalPathController.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/player/SmoothFollow.hpp"
#include "game/player/PlayerSkinController.hpp"
#include "game/player/ShopSkinView.hpp"
#include "game/road/GamePathController.hpp"
#include "game/road/GamePathCreationPoints.hpp"
#include "game/road/MainPathController.hpp"
#include "game/road/RoadBuilder.hpp"
#include "game/road/GateController.hpp"
#include "game/road/GateCreator.hpp"
#include "game/road/GateTrigger.hpp"
#include "game/road/LevelThemer.hpp"
#include "game/road/PathObjectsCreator.hpp"
#include "game/ui/AdditionalRewardController.hpp"
#include "game/ui/CoinFlight.hpp"
#include "game/ui/CommonHUD.hpp"
#include "game/ui/HoldTween.hpp"
#include "game/ui/MovingLeftRigtTween.hpp"
#include "game/ui/PulseTween.hpp"
#include "game/ui/AdmobBannerBack.hpp"
#include "game/ui/AdmobBannerOffset.hpp"
#include "game/ui/BannerZoneUpdater.hpp"
#include "game/ui/CustomToast.hpp"
#include "game/ui/LoadingItemController.hpp"
#include "game/ui/InGameWindow.hpp"
#include "game/ui/LoadingWindow.hpp"
#include "game/ui/StartWindowController.hpp"
#include "game/ui/TutorialWindow.hpp"
#include "game/ui/LoseWindow.hpp"
#include "game/ui/PauseWindow.hpp"
#include "game/ui/QuitWindow.hpp"
#include "game/ui/SettingSwitch.hpp"
#include "game/ui/SettingsWindow.hpp"
#include "game/flow/BackKeyController.hpp"
#include "game/ui/RouletteController.hpp"
#include "game/ui/RouletteMultiplierController.hpp"
#include "game/ui/ShopWindow.hpp"
#include "game/ui/VictoryWindowController.hpp"

namespace Ostrel {

// Takes no Runtime: each call goes to the class itself, not to a component, so the caller needs no
// instance at hand. Nothing here discovers such classes, so another one that must hear of a new
// run has to be added to this list by hand.
void BeginNewRun() {
    Managers::LoadingManager::BeginNewRun();
    Ads::InterstitialLauncher::BeginNewRun();
    Ads::AdsStaticData::BeginNewRun();
}

// Fills two places: the registry passed in, and the StateTypes table, which is reached through
// static calls and so does not belong to that registry. That is why a caller may register into a
// short-lived registry merely to get the save records known, as the save fuzzer does. It also
// means the StateTypes part runs again for every new Runtime in one process, with the same strings
// each time.
void RegisterGameTypes(Engine::ComponentRegistry& registry) {
    // The engine's own component groups and the foundation group go in through their own
    // functions; the single registrations below are the game's remaining components. A new
    // component class needs a line of its own here.
    Engine::RegisterUiComponents(registry);
    Engine::RegisterMediaComponents(registry);
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterPathComponents(registry);
    RegisterFoundationComponents(registry);

    registry.Register<SaveServices::StateProvider>();
    registry.Register<Managers::GameManager>();
    registry.Register<Managers::LoadingManager>();
    registry.Register<LevelManager>();
    registry.Register<TutorialManager>();
    registry.Register<Managers::GameSettingsSystem::GameSettingsManager>();
    registry.Register<Managers::AudioSystem::AudioController>();
    registry.Register<Managers::VibrationSystem::VibrationManager>();
    registry.Register<Managers::ShopSystem::ShopManager>();
    registry.Register<UI::ShopSystem::SlotController>();
    registry.Register<UI::ShopSystem::SlotsPickerController>();
    registry.Register<UI::ShopSystem::ShopWindow>();
    registry.Register<Game::Player::ShopSkinView>();
    registry.Register<Game::Player::PlayerSkinController>();
    registry.Register<Managers::CurrencySystem::CurrencyManager>();
    registry.Register<Road::GamePathController>();
    registry.Register<Road::MainPathController>();
    registry.Register<Road::RoadBuilder>();
    registry.Register<Road::GamePathCreationPoints>();
    registry.Register<Game::Player::PlayerMoveController>();
    registry.Register<Game::Player::SmoothFollow>();
    registry.Register<Road::PathObjectsCreator>();
    registry.Register<Road::FinalPathController>();
    registry.Register<Road::GateCreator>();
    registry.Register<Road::GateController>();
    registry.Register<Road::GateTrigger>();
    registry.Register<Road::LevelThemer>();
    registry.Register<Managers::ScoreSystem::ScoreManager>();
    registry.Register<Managers::ScoreSystem::ComboBonusController>();
    registry.Register<Managers::CurrencySystem::CurrencyPanel>();
    registry.Register<Game::Player::HairController>();
    registry.Register<Game::Player::HairTrigger>();
    registry.Register<Game::Player::HairMissTrigger>();
    registry.Register<Game::Player::ObstacleController>();
    registry.Register<Game::Player::ObstacleTrigger>();
    registry.Register<Game::Player::ObstacleComingTrigger>();
    registry.Register<Game::Race::RaceWindow>();
    registry.Register<Game::Race::FinalHeadController>();
    registry.Register<Game::Race::FireworksController>();
    registry.Register<Managers::MainScene>();
    registry.Register<UI::StartWindow::StartWindowController>();
    registry.Register<UI::InGameWindow::InGameWindow>();
    registry.Register<UI::Tutorial::TutorialWindow>();
    registry.Register<UI::Loading::LoadingWindow>();
    registry.Register<UI::Loading::LoadingItemController>();
    registry.Register<UI::Victory::VictoryWindowController>();
    registry.Register<UI::Victory::AdditionalRewardController>();
    registry.Register<UI::Victory::AdditionalReward::RouletteController>();
    registry.Register<UI::Victory::AdditionalReward::RouletteMultiplierController>();
    registry.Register<UI::LoseWindow>();
    // The leading :: starts the lookup at the global namespace, so this names the global Ads and
    // would not pick up an Ads nested in Ostrel.
    registry.Register<::Ads::InterstitialLauncher>();
    registry.Register<UI::HUD::CommonHUD>();
    registry.Register<UI::HUD::CoinFlight>();
    registry.Register<UI::HoldTween>();
    registry.Register<UI::PulseTween>();
    registry.Register<UI::MovingLeftRigtTween>();
    registry.Register<Analytics::OstrelFirebaseAnalytics>();
    registry.Register<::Ads::AdmobController>();
    registry.Register<::Ads::AdmobRewardedAds>();
    registry.Register<::Ads::TestAdmobController>();
    registry.Register<::Ads::AdmobBannerBack>();
    registry.Register<::Ads::AdmobBannerOffset>();
    registry.Register<BannerZoneUpdater>();
    registry.Register<CustomToast>();
    registry.Register<OstrelTools::OstrelTextSource>();
    registry.Register<OstrelTools::OstrelLocalizationManager>();
    registry.Register<OstrelTools::OstrelLocalizeMe>();
    registry.Register<OstrelTools::GUILocalizationTool>();
    registry.Register<PolicyPopup::PolicyManager>();
    registry.Register<PolicyPopup::PolicyView>();
    registry.Register<PolicyPopup::PolicyWindow>();
    registry.Register<PolicyPopup::LinkOpener>();
    registry.Register<Managers::BackKeyController>();
    registry.Register<UI::PauseWindow>();
    registry.Register<UI::QuitWindow>();
    registry.Register<UI::SettingsWindow>();
    registry.Register<UI::OpenWindowButton>();
    registry.Register<UI::PolicyLinkButton>();
    registry.Register<UI::Settings::SettingSwitch>();

    // The save file's keys and "$type" words. Players' files depend on these strings, so they never
    // change, wherever the classes live.
    using SaveServices::StateTypes;
    // Each call ties a manager class and its state class to two strings: first the key, then the
    // "$type" word. Renaming or moving a C++ class changes the template arguments and must leave
    // the strings alone.
    StateTypes::Register<LevelManager, LevelState>("LevelManager", "LevelState");
    StateTypes::Register<TutorialManager, TutorialState>("TutorialManager", "TutorialState");
    // From here on the strings carry a full namespace path, while the two above are bare names.
    // The difference is part of the file format, so do not even them out.
    StateTypes::Register<Managers::GameSettingsSystem::GameSettingsManager,
                         Managers::GameSettingsSystem::GameSettingsState>(
        "Ostrel.Managers.GameSettingsSystem.GameSettingsManager",
        "Ostrel.Managers.GameSettingsSystem.GameSettingsState");
    StateTypes::Register<Managers::ShopSystem::ShopManager, Managers::ShopSystem::ShopState>(
        "Ostrel.Managers.ShopSystem.ShopManager", "Ostrel.Managers.ShopSystem.ShopState");
    StateTypes::Register<Managers::CurrencySystem::CurrencyManager,
                         Managers::CurrencySystem::CurrencyManagerState>(
        "Ostrel.Managers.CurrencySystem.CurrencyManager",
        "Ostrel.Managers.CurrencySystem.CurrencyManagerState");
}

namespace {

// The scene files of data/build.json, in order; throws with what is wrong.
// The game has two scenes; a build of more than this is not one a designer meant.
constexpr std::size_t kMaxBuildScenes = 16;

// Gives back a whole list or throws, never a partial one. Text that is not JSON throws from the
// parse itself, and the later checks throw a runtime_error whose text AddBuildScenes puts in the
// log.
std::vector<std::string> ReadBuildList(const std::string& text) {
    const auto j = nlohmann::json::parse(text);
    // The order of the tests matters: j is const, and operator[] on a const object must not be
    // given a missing key, so contains has to come before j["scenes"].
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw std::runtime_error("expected {\"scenes\": [\"scenes/Name\", ...]}");
    std::vector<std::string> names;
    for (const auto& s : j["scenes"]) {
        // Tested before get, so that a number or an object in the list gives this message rather
        // than the JSON library's type error.
        if (!s.is_string()) throw std::runtime_error("each scene is a file name string");
        names.push_back(s.get<std::string>());
    }
    if (names.empty()) throw std::runtime_error("the build lists no scene");
    // The limit itself is allowed: 16 scenes pass and 17 are refused. The count is taken after the
    // loop, so an entry that is not a string is reported ahead of a list that is too long.
    if (names.size() > kMaxBuildScenes)
        throw std::runtime_error("\"scenes\" lists " + std::to_string(names.size()) + " scenes, more than " +
                                 std::to_string(kMaxBuildScenes));
    return names;
}

// The part after the last slash: "scenes/Name" gives "Name". Without a slash find_last_of returns
// npos, and npos + 1 wraps round to 0, so the whole string is the name. A string ending in a slash
// gives an empty name.
std::string SceneNameOf(const std::string& file) {
    return file.substr(file.find_last_of('/') + 1);
}

}  // namespace

// Returns true once every listed scene has been added. False means either that there was no text
// to load, which is not logged here, or that the list was unusable, which is. The text lookup is
// set first and stays set in both cases.
bool AddBuildScenes(Engine::Runtime& runtime) {
    // What the platform draws over the game (the adverts, the banner) speaks the game's language.
    Engine::UiTexts::Of(runtime).SetLookup([](const std::string& key) -> std::optional<std::string> {
        // The manager is asked for at every lookup instead of being captured once, so the lookup
        // can be installed before any scene has created it. Until there is an instance the answer
        // is nullopt, meaning no text was found.
        if (OstrelTools::OstrelLocalizationManager* texts = OstrelTools::OstrelLocalizationManager::Instance())
            return texts->FindLocalText(key);
        return std::nullopt;
    });
    const auto text = runtime.GetResources().LoadText("build", ".json");
    if (!text) return false;
    // Used only in the error message, to show which file on disk is meant.
    const std::string file = (runtime.GetResources().Root() / "build.json").string();
    try {
        // ReadBuildList finishes before the first scene is added, so a malformed list adds none.
        // The file's order is kept, which GameSceneIndex relies on.
        for (const std::string& name : ReadBuildList(*text))
            runtime.AddSceneFileToBuild(SceneNameOf(name), name);
        return true;
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so this handler has to stand before the general
        // one. Otherwise running out of memory would be logged as a broken build file.
        throw;
    } catch (const std::exception& e) {
        Engine::Log::Error("BUILD: {} cannot be used: {}", file, e.what());
        return false;
    }
}

// The result is a position in the file's list, not something asked of the runtime, so it matches
// the runtime's scenes only if they were added from this same list, in order, with none before
// them. With the game scene listed second the answer is 1; if its name occurs twice, the first one
// counts.
int GameSceneIndex(Engine::Runtime& runtime) {
    const auto text = runtime.GetResources().LoadText("build", ".json");
    if (!text) return 0;
    try {
        const std::vector<std::string> names = ReadBuildList(*text);
        // Names are compared without their folder, in the same form AddBuildScenes gives the
        // runtime. The list is capped at 16 entries, so the index fits an int.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (SceneNameOf(names[i]) == kGameSceneName) return static_cast<int>(i);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // AddBuildScenes has said what is wrong with the file.
    }
    // Also reached when the list is valid but does not contain the game scene. A caller cannot
    // tell this 0 from a game scene that really is first.
    return 0;
}

}  // namespace Ostrel
