/*
 * Lets the autoplay bot play whole levels on the headless platform and judges it by its level
 * reports. Play builds a runtime on an empty save folder, then alternates the bot's turn with one
 * frame of the game, while the bot's touches reach the same platform through Sink. The tests
 * compare runs that differ in skill or road data, or repeat a run exactly, so the outcome has to
 * follow from the arguments of Play alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/LoadingManager.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;

namespace {

// Passes the bot's touches on to the platform as a player's finger would. The platform is not
// owned and must be set before the bot's first turn, since both methods use the pointer unchecked.
struct Sink final : Ostrel::Autoplay::PointerSink {
    Backends::HeadlessPlatform* platform = nullptr;
    void PointerDown(glm::vec2 at) override { platform->PointerDown(at); }
    void PointerUp(glm::vec2 at) override { platform->PointerUp(at); }
};

// Returns one report for each level that ended. That can be fewer than `levels` when the frame
// limit is reached first, so callers assert the size before they index.
std::vector<Ostrel::Autoplay::LevelReport> Play(float skill, int levels, std::uint64_t seed,
                                                const fs::path& data = TRIMLINE_DATA_DIR) {
    // The process id keeps parallel test processes apart, and skill 1.0 adds 100 to the name. The
    // seed is not part of it: two runs of equal skill share the path, so it is emptied before and
    // after a run.
    const fs::path folder = fs::temp_directory_path() / ("trimline-bot-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(static_cast<int>(skill * 100)));
    fs::remove_all(folder);
    Ostrel::Managers::LoadingManager::BeginNewRun();
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{data, folder, seed});
    Services::InstallPlatformServices(runtime);
    // The game's types have to be registered before LoadScene builds objects from the scene data.
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    EXPECT_TRUE(Ostrel::AddBuildScenes(runtime));
    runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
    Sink sink;
    sink.platform = &platform;
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = seed;
    settings.skill = skill;
    settings.levels = levels;
    Ostrel::Autoplay::AutoplayBot bot(runtime, sink, settings);
    std::vector<Ostrel::Autoplay::LevelReport> reports;
    bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport& r) { reports.push_back(r); };
    // 60 * 60 * 10 is 36000 frames of 1/60 s, ten minutes of game time. The limit ends the run of
    // a bot that gets stuck.
    for (int frame = 0; frame < 60 * 60 * 10 && !bot.Finished(); ++frame) {
        bot.BeforeFrame();
        platform.Step(runtime, 1.0 / 60.0);
    }
    fs::remove_all(folder);
    return reports;
}

TEST(AutoplayBot, AGoodPlayerWinsAndShavesABadOneLoses) {
    const auto good = Play(1.0f, 2, 3);
    ASSERT_EQ(good.size(), 2u);
    EXPECT_TRUE(good[0].won) << good[0].Line();
    EXPECT_EQ(good[0].level, 1);
    EXPECT_EQ(good[1].level, 2);
    EXPECT_GT(good[0].hairsShaved, 0) << good[0].Line();
    EXPECT_GE(good[0].gatesPassed, 1) << good[0].Line();
    EXPECT_GT(good[0].coins, 0) << good[0].Line();

    // Same seed as the good player, so the lower skill accounts for the lost first level.
    const auto bad = Play(0.0f, 1, 3);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_FALSE(bad[0].won) << bad[0].Line();
    EXPECT_GE(bad[0].obstaclesHit, 1) << bad[0].Line();
}

// The game's data with a slower main road: the released tool loses its speed before it is over a
// run of obstacles, so a bot that only lets go waits for ever.
TEST(AutoplayBot, AtLowMainSpeedsItKeepsGoingAndClearsEveryObstacle) {
    for (const float speed : {1.2f, 0.6f}) {
        SCOPED_TRACE(speed);
        const fs::path data = fs::temp_directory_path() / ("trimline-bot-data-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::copy(TRIMLINE_DATA_DIR, data, fs::copy_options::recursive);
        const fs::path config = data / "config" / "RoadConfig.json";
        nlohmann::json road = nlohmann::json::parse(std::ifstream(config));
        road["mainForwardSpeed"] = speed;
        // The temporary stream closes at the end of this statement, so the changed file is
        // complete on disk before Play reads it.
        std::ofstream(config) << road.dump(2);

        const auto reports = Play(1.0f, 2, 5, data);
        // Removed before the assertions, because a failed ASSERT_EQ would leave the test with the
        // copy still on disk.
        fs::remove_all(data);
        ASSERT_EQ(reports.size(), 2u);
        for (const auto& r : reports) {
            EXPECT_TRUE(r.won) << r.Line();
            EXPECT_EQ(r.obstaclesHit, 0) << r.Line();
            EXPECT_EQ(r.hairsMissed, 0) << r.Line();
        }
    }
}

// Below skill 1 the bot misjudges some objects, the same ones for the same seed.
TEST(AutoplayBot, MistakesComeWithLowerSkillAndRepeatForASeed) {
    const auto a = Play(0.7f, 3, 9);
    const auto b = Play(0.7f, 3, 9);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    int mistakes = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Line(), b[i].Line());
        mistakes += a[i].obstaclesHit + a[i].hairsMissed;
    }
    // Without at least one mistake the comparison above would also hold for a bot that plays
    // perfectly.
    EXPECT_GT(mistakes, 0);
    // The same seed and levels at full skill: the objects can all be handled, so the mistakes
    // above come from the skill.
    for (const auto& r : Play(1.0f, 3, 9)) {
        EXPECT_EQ(r.obstaclesHit, 0) << r.Line();
        EXPECT_EQ(r.hairsMissed, 0) << r.Line();
    }
}

}  // namespace
