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

struct Hand {
    float reaction = 0.0f;
    float spread = 0.0f;
};

std::vector<Ostrel::Autoplay::LevelReport> Play(float skill, int levels, std::uint64_t seed,
                                                const fs::path& data = TRIMLINE_DATA_DIR, Hand hand = {}) {
    const fs::path folder = fs::temp_directory_path() / ("trimline-bot-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(static_cast<int>(skill * 100)) + "-" +
                                                        std::to_string(static_cast<int>(hand.reaction * 1000)));
    fs::remove_all(folder);
    Ostrel::Managers::LoadingManager::BeginNewRun();
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{data, folder, seed});
    Services::InstallPlatformServices(runtime);
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    EXPECT_TRUE(Ostrel::AddBuildScenes(runtime));
    runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
    Sink sink;
    sink.platform = &platform;
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = seed;
    settings.skill = skill;
    settings.levels = levels;
    settings.reactionSeconds = hand.reaction;
    settings.reactionSpreadSeconds = hand.spread;
    Ostrel::Autoplay::AutoplayBot bot(runtime, sink, settings);
    std::vector<Ostrel::Autoplay::LevelReport> reports;
    bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport& r) { reports.push_back(r); };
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

    // The first level's two obstacles take two of three lives: with two, a player who meets every
    // obstacle loses it.
    const fs::path data = fs::temp_directory_path() / ("trimline-bot-health-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::copy(TRIMLINE_DATA_DIR, data, fs::copy_options::recursive);
    nlohmann::json common = nlohmann::json::parse(std::ifstream(data / "config" / "CommonData.json"));
    common["heroHealth"] = 2;
    std::ofstream(data / "config" / "CommonData.json") << common.dump(2);
    const auto bad = Play(0.0f, 1, 3, data);
    fs::remove_all(data);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_FALSE(bad[0].won) << bad[0].Line();
    EXPECT_GE(bad[0].obstaclesHit, 2) << bad[0].Line();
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

fs::path DataWithMainSpeed(float speed) {
    const fs::path data = fs::temp_directory_path() / ("trimline-bot-speed-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(static_cast<int>(speed * 100)));
    fs::remove_all(data);
    fs::copy(TRIMLINE_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path config = data / "config" / "RoadConfig.json";
    nlohmann::json road = nlohmann::json::parse(std::ifstream(config));
    road["mainForwardSpeed"] = speed;
    std::ofstream(config) << road.dump(2);
    return data;
}

// A person's touches land 0 to 0.35 s after the decision, spread by tens of milliseconds: the bot
// anticipates by its reaction, so every level ends (no stall), most are won, and a later hand costs
// hairs, not the run. At a slow main road the released tool stops over rows of obstacles; a late hand
// cannot dip it along, so it is put down and takes the hit.
TEST(AutoplayBot, PlayersWithAHumanReactionFinishEveryLevelWithoutStalling) {
    struct Case {
        Hand hand;
        float speed;
    };
    const Case cases[] = {
        {{0.05f, 0.01f}, 4.0f}, {{0.1f, 0.02f}, 4.0f},  {{0.15f, 0.03f}, 4.0f}, {{0.2f, 0.03f}, 4.0f},
        {{0.25f, 0.04f}, 4.0f}, {{0.3f, 0.05f}, 4.0f},  {{0.35f, 0.06f}, 4.0f}, {{0.25f, 0.04f}, 1.2f},
        {{0.35f, 0.0f}, 0.6f},
    };
    int missedBefore = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reaction " << c.hand.reaction << " s, spread " << c.hand.spread
                                        << " s, main speed " << c.speed);
        const fs::path data = c.speed == 4.0f ? fs::path(TRIMLINE_DATA_DIR) : DataWithMainSpeed(c.speed);
        const auto reports = Play(1.0f, 3, 11, data, c.hand);
        if (c.speed != 4.0f) fs::remove_all(data);
        ASSERT_EQ(reports.size(), 3u) << "a level did not end: the bot stalled";
        int won = 0;
        int missed = 0;
        for (const auto& r : reports) {
            won += r.won ? 1 : 0;
            missed += r.hairsMissed;
            EXPECT_GT(r.hairsShaved, 0) << r.Line();
        }
        EXPECT_GE(won, 2) << reports[0].Line() << "\n" << reports[1].Line() << "\n" << reports[2].Line();
        if (c.speed == 4.0f) {
            // A later hand passes over at least as many hairs as a quicker one, give or take the spread.
            EXPECT_GE(missed + 3, missedBefore) << "reaction " << c.hand.reaction;
            missedBefore = missed;
        }
    }
}

// A misjudged hair is passed over with the tool up; on a slow road the tool stops before it is past,
// and a bot that kept passing over waited in front of it for ever.
TEST(AutoplayBot, AHairPassedOverDoesNotHoldAStoppedToolUp) {
    const fs::path data = DataWithMainSpeed(1.2f);
    const auto reports = Play(0.9f, 3, 5, data, Hand{0.28f, 0.06f});
    fs::remove_all(data);
    ASSERT_EQ(reports.size(), 3u) << "a level did not end: the bot stalled";
}

// The delays are drawn from the seed: the same seed plays the same levels touch for touch.
TEST(AutoplayBot, AHumanHandRepeatsForASeed) {
    const Hand hand{0.22f, 0.04f};
    const auto a = Play(0.95f, 2, 21, TRIMLINE_DATA_DIR, hand);
    const auto b = Play(0.95f, 2, 21, TRIMLINE_DATA_DIR, hand);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].Line(), b[i].Line());
}

}  // namespace
