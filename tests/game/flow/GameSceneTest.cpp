/*
 * Starts the real game scene from the data folder and checks what a player's first moments depend
 * on: a start without errors, the save file it writes, the loading screen and the road built by a
 * load. GameScene prepares an empty folder, and Start() sets up the runtime, the services and the
 * build scenes before loading the game scene. A test that needs an existing save writes it between
 * the constructor and Start(). Objects are then found by type or by their name in the scene, so
 * renaming one there breaks these checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "engine/paths/PathCreator.hpp"
#include "engine/ui/Image.hpp"
#include "game/foundation/DataManager.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;

namespace {

// The shipped game scene, started the way the program starts it.
struct GameScene {
    fs::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;

    explicit GameScene(const std::string& name) {
        folder = fs::temp_directory_path() / ("trimline-scene-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    // ASSERT_TRUE needs a function returning void and leaves just this one: if the scenes cannot
    // be added, nothing is loaded and the calling test still goes on.
    void Start() {
        // Resets state that outlives a runtime, so that tests in the same process do not change
        // each other's loading times.
        Ostrel::Managers::LoadingManager::BeginNewRun();
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 7});
        Services::InstallPlatformServices(*runtime);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        ASSERT_TRUE(Ostrel::AddBuildScenes(*runtime));
        runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
    }
    // The placeholder makes an absent file show up as such in the failure message of a comparison.
    std::string SaveFile() const { return Engine::ReadFile(folder / "SavesJson.json").value_or("<missing>"); }
};

TEST(GameScene, StartsCleanWithEveryService) {
    GameScene s("services");
    // Created before Start(), so that errors logged while the scene loads are counted.
    Engine::LogCapture log;
    s.Start();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << (log.Entries().empty() ? "" : log.Entries().front().message);
    EXPECT_NE(Ostrel::Managers::GameManager::Instance(), nullptr);
    EXPECT_NE(Ostrel::Data::DataManager::Instance(), nullptr);
    EXPECT_GE(Ostrel::Data::DataManager::Instance()->GetComboConfig()->GetExchangeRate(), 1);
    EXPECT_TRUE(s.platform.SleepTimeoutNever());
}

TEST(GameScene, FreshInstallWritesTheFiveNewRecords) {
    GameScene s("fresh");
    s.Start();
    // The whole text is compared, so a change in field order, spacing or default values fails here
    // until the fixture is changed with it. Starting the scene is enough to write the file.
    EXPECT_EQ(s.SaveFile(), *Engine::ReadFile(fs::path(TRIMLINE_TEST_FIXTURES) / "save" / "FreshInstall.json"));
}

TEST(GameScene, AFileWithOnlyTheLevelStartsThereAndGainsTheOtherRecords) {
    GameScene s("level7");
    fs::create_directories(s.folder);
    std::ofstream(s.folder / "SavesJson.json")
        << R"({"States": {"LevelManager": {"$type": "LevelState, Trimline", "CurrentLevel": 7}}})";
    s.Start();
    auto* game = Ostrel::Managers::GameManager::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetCurrentLevel(), 7);
    std::string expected = *Engine::ReadFile(fs::path(TRIMLINE_TEST_FIXTURES) / "save" / "FreshInstall.json");
    // The 17 characters are the length of the searched text: 14 for the quoted key, then the
    // colon, the space and the digit. If the fixture no longer held that text, find would return
    // npos and replace would throw.
    expected.replace(expected.find("\"CurrentLevel\": 1"), 17, "\"CurrentLevel\": 7");
    EXPECT_EQ(s.SaveFile(), expected);
}

// The folder is empty, so this load is the first after installation and takes 3 s. After 1.5 s the
// item has passed hairs 1 and 2 but not yet hair 5.
TEST(GameScene, TheLoadingScreenHidesEachHairTheItemSweeps) {
    GameScene s("loading");
    s.Start();
    auto* loading = s.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>();
    ASSERT_NE(loading, nullptr);
    s.platform.Step(*s.runtime, 0.0);
    loading->LoadLevel();
    // Looks at the image's enabled state, not at whether the object is active. An absent object
    // counts as hidden; the loop at the end, which wants all five shown, rules that out for the
    // hairs checked as hidden.
    auto hairVisible = [&](int i) {
        auto* hair = s.runtime->Find("Hair " + std::to_string(i), true);
        return hair && hair->GetComponent<Engine::Image>()->IsEnabled();
    };
    EXPECT_TRUE(hairVisible(1));
    s.platform.RunFor(*s.runtime, 1.5);  // the first load after installation takes 3 s: half way
    EXPECT_FALSE(hairVisible(1));
    EXPECT_FALSE(hairVisible(2));
    EXPECT_TRUE(hairVisible(5));
    // 1.5 s and 2 s make 3.5 s, which is past the end of the 3 s load.
    s.platform.RunFor(*s.runtime, 2.0);  // done: the window hid and every hair shows again
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(hairVisible(i)) << i;
}

}  // namespace

namespace {

// No frame is stepped after LoadLevel, so the road, the final path and the player have to be in
// place when the call returns.
TEST(GameScene, ALoadBuildsTheLevelsRoadFinalPathAndPlayer) {
    GameScene s("road");
    s.Start();
    auto* loading = s.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>();
    ASSERT_NE(loading, nullptr);
    loading->LoadLevel();
    auto* data = Ostrel::Data::DataManager::Instance();
    float length = 0.0f;
    // Summed from the level data, so the expectations below follow the shipped level when its
    // sectors change.
    for (const auto& sector : data->GetLevel(1).RoadSectors) length += sector.SectorLenght;

    auto* mainPath = s.runtime->Find("MainPath")->GetComponent<Engine::PathCreator>();
    EXPECT_NEAR(mainPath->GetLength(), length, 1e-3f);
    EXPECT_NEAR(s.runtime->Find("Skin")->GetTransform().GetLocalScale().y, length * 10.0f, 1e-3f);
    auto* finalPath = s.runtime->Find("Final Path")->GetComponent<Engine::PathCreator>();
    // The final path starts where the main path ends: for a level of length L, at (0, 0, L).
    EXPECT_NEAR(glm::distance(finalPath->GetPointAtDistance(0.0f), glm::vec3(0, 0, length)), 0.0f, 1e-3f);
    auto* player = s.runtime->Find("Player");
    EXPECT_NEAR(glm::distance(player->GetTransform().GetPosition(), glm::vec3(0, 0, 2)), 0.0f, 1e-4f);

    const std::size_t placed = s.runtime->Find("PathObjects")->GetTransform().GetChildCount();
    // Makes sure the level really places objects; with none, the comparison after the second load
    // would hold for nothing.
    EXPECT_GT(placed, 10u);
    loading->LoadLevel();  // the same level again: only the second load's objects remain
    // The count is read without a frame in between, so the first load's objects have to be gone at
    // once and not at the end of a frame.
    EXPECT_EQ(s.runtime->Find("PathObjects")->GetTransform().GetChildCount(), placed);
}

}  // namespace
