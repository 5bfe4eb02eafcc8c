// The level themes of looks/Themes.json: which theme a level takes, what a bad file is refused for, and
// what the shipped scene shows of the theme of the level it has built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "game/GameSetup.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/road/GateController.hpp"
#include "game/road/GateCreator.hpp"
#include "game/road/LevelThemer.hpp"
#include "game/road/LevelThemes.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;

namespace {

using Ostrel::Road::LevelThemer;
using Ostrel::Road::LevelThemes;

// The themes change every few levels and start over after the last one, so no level is without one.
TEST(LevelThemes, EachLevelTakesTheThemeOfItsRangeAndTheListStartsOverAfterTheLast) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 1});
    const auto themes = Engine::LoadAsset<LevelThemes>(runtime, LevelThemes::File);
    ASSERT_GE(themes->themes.size(), 4u);
    const struct {
        int level;
        const char* name;
    } cases[] = {{1, "Meadow"}, {3, "Meadow"},       {4, "Beach"},   {6, "Beach"},
                 {7, "Sunset"}, {10, "Party Night"}, {15, "Snow"},   {16, "Meadow"},
                 {19, "Beach"}, {0, "Meadow"},       {-5, "Meadow"}, {2147483647, nullptr}};
    for (const auto& c : cases) {
        const Ostrel::Road::LevelTheme* theme = themes->ForLevel(c.level);
        ASSERT_NE(theme, nullptr) << c.level;
        if (c.name) {
            EXPECT_EQ(theme->name, c.name) << c.level;
        }
    }
    // No two neighbouring ranges look alike: the sky changes at every boundary.
    for (std::size_t i = 1; i < themes->themes.size(); ++i)
        EXPECT_NE(themes->themes[i].skyZenith, themes->themes[i - 1].skyZenith) << i;
}

// A themes file that cannot be used is refused with the file and the field.
TEST(LevelThemes, ABadFileIsRefusedNamingTheFileAndTheField) {
    const fs::path data = fs::temp_directory_path() / ("trimline-themes-" + std::to_string(::getpid()));
    fs::create_directories(data / "looks");
    const auto theme = [](int first, int last, const std::string& more = "") {
        return "{\"name\": \"T\", \"firstLevel\": " + std::to_string(first) +
               ", \"lastLevel\": " + std::to_string(last) + more + "}";
    };
    const struct {
        std::string json;
        const char* field;
    } cases[] = {
        {"{\"themes\": []}", "themes"},
        {"{\"themes\": [" + theme(2, 4) + "]}", "themes[0].firstLevel"},
        {"{\"themes\": [" + theme(1, 3) + ", " + theme(3, 5) + "]}", "themes[1].firstLevel"},  // overlap
        {"{\"themes\": [" + theme(1, 3) + ", " + theme(5, 6) + "]}", "themes[1].firstLevel"},  // gap
        {"{\"themes\": [" + theme(4, 2) + "]}", "firstLevel"},
        {"{\"themes\": [" + theme(1, 3, ", \"skyZenith\": [0.2, 1.5, 0.3]") + "]}", "skyZenith"},
        {"{\"themes\": [" + theme(1, 3, ", \"road\": [1, 1]") + "]}", "road"},
        {"{\"themes\": [" + theme(1, 3, ", \"scenery\": [{\"model\": \"\"}]") + "]}", "scenery[0].model"},
        {"{\"themes\": [" + theme(1, 3, ", \"scenery\": [{\"model\": \"scenery/Tree\", \"spacing\": 0.1}]") +
             "]}",
         "spacing"},
        {"{\"themes\": [" + theme(1, 200000) + "]}", "lastLevel"},
        {"{\"themes\": {}}", "themes"},
    };
    for (const auto& c : cases) {
        std::ofstream(data / "looks" / "Themes.json", std::ios::trunc) << c.json;
        Backends::HeadlessPlatform platform;
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{data, {}, 1});
        try {
            Engine::LoadAsset<LevelThemes>(runtime, LevelThemes::File);
            ADD_FAILURE() << c.json << " was let through";
        } catch (const Engine::FieldError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Themes.json"), std::string::npos) << message;
            EXPECT_NE(message.find(c.field), std::string::npos) << c.field << " in: " << message;
        }
    }

    // On a themer the bad file is logged once, with the file and the field, and nothing is dressed.
    std::ofstream(data / "looks" / "Themes.json", std::ios::trunc) << "{\"themes\": [" + theme(2, 4) + "]}";
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{data, {}, 1});
    Engine::LogCapture log;
    Engine::GameObject& object = runtime.CreateObject("Road");
    auto& themer = object.AddComponent<LevelThemer>();
    EXPECT_FALSE(themer.HasThemes());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Themes.json"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "themes[0].firstLevel"));
    themer.Apply(1, 50.0f);
    EXPECT_EQ(themer.GetAppliedTheme(), nullptr);
    EXPECT_EQ(themer.SceneryCount(), 0u);
    fs::remove_all(data);
}

// The shipped scene: the level built at the start wears its theme (the camera's sky, the road's and the
// limb's tone, the ground, scenery beside the limb, the gates' frames), and the next theme replaces it
// all, scenery included, rather than adding to it.
TEST(LevelThemes, TheShippedSceneWearsTheThemeOfTheLevelItBuilt) {
    const fs::path folder = fs::temp_directory_path() / ("trimline-themed-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    Backends::HeadlessPlatform platform;
    Ostrel::Managers::LoadingManager::BeginNewRun();
    auto runtime =
        std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 3});
    Services::InstallPlatformServices(*runtime);
    Ostrel::RegisterGameTypes(runtime->GetRegistry());
    ASSERT_TRUE(Ostrel::AddBuildScenes(*runtime));
    runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
    platform.RunFor(*runtime, 3.1, 0.02);

    auto* themer = runtime->FindObjectOfType<LevelThemer>();
    ASSERT_NE(themer, nullptr);
    ASSERT_TRUE(themer->HasThemes());
    const Ostrel::Road::LevelTheme* theme = themer->GetAppliedTheme();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name, "Meadow");
    const auto check = [&](const Ostrel::Road::LevelTheme& t) {
        const Engine::Camera* camera = runtime->GetMainCamera();
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(camera->GetSky().has_value());
        EXPECT_EQ(camera->GetSky()->zenith, t.skyZenith);
        EXPECT_EQ(camera->GetSky()->horizon, t.skyHorizon);
        const auto colorOf = [&](const std::string& path) {
            return runtime->Find("Road")
                ->GetTransform()
                .Find(path)
                ->GetGameObject()
                .GetComponent<Engine::MeshRenderer>()
                ->GetMaterialColor();
        };
        EXPECT_EQ(colorOf("Skin/Surface"), t.road);
        EXPECT_EQ(colorOf("Final Path/Final Lane"), t.road);
        EXPECT_EQ(colorOf("Skin/Limb"), t.limb);
        EXPECT_EQ(colorOf("Ground"), t.ground);
        EXPECT_GT(themer->SceneryCount(), 10u);
        EXPECT_LE(themer->SceneryCount(), 2u * Ostrel::Road::ThemeScenery::MaxPerSide * t.scenery.size());
        // Gates made under the theme: X2 raises the combo (positive), X1 does not (negative).
        auto* gates = runtime->FindObjectOfType<Ostrel::Road::GateCreator>();
        ASSERT_NE(gates, nullptr);
        for (int multiplier : {2, 1}) {
            Engine::GameObject* gate = gates->CreateObject(1.0f, multiplier);
            ASSERT_NE(gate, nullptr);
            auto* controller = gate->GetComponent<Ostrel::Road::GateController>();
            EXPECT_EQ(controller->IsPositive(), multiplier > 1);
            ASSERT_EQ(controller->frameRenderers.size(), 3u);
            for (const auto& part : controller->frameRenderers)
                EXPECT_EQ(part->GetMaterialColor(), multiplier > 1 ? t.gatePositive : t.gateNegative);
            runtime->Destroy(*gate);
        }
    };
    check(*theme);

    themer->Apply(4, 60.0f);
    platform.Step(*runtime, 0.02);
    ASSERT_NE(themer->GetAppliedTheme(), nullptr);
    EXPECT_EQ(themer->GetAppliedTheme()->name, "Beach");
    check(*themer->GetAppliedTheme());
    themer->Apply(1, 60.0f);
    platform.Step(*runtime, 0.02);
    const std::size_t once = themer->SceneryCount();
    themer->Apply(1, 60.0f);
    platform.Step(*runtime, 0.02);
    EXPECT_EQ(themer->SceneryCount(), once);  // set out again, not added to
    std::size_t standing = 0;
    for (Engine::Transform* child : themer->GetTransform().GetChildren())
        if (child->GetGameObject().IsAlive() && child->GetGameObject().GetComponent<Engine::MeshRenderer>() &&
            child->GetGameObject().GetName() == "Scenery")
            ++standing;
    EXPECT_EQ(standing, once);
    runtime.reset();
    fs::remove_all(folder);
}

}  // namespace
