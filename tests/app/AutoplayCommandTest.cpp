/*
 * Plays levels with the headless bot in a temporary private folder and checks the printed level
 * lines against the save. Parse turns a run's output into totals, which the tests compare with the
 * exit status, the saved level and the saved coins. The first test runs the program twice on one
 * folder, so the folder must start empty and stay in place between the runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "RunTrimline.hpp"
#include "engine/core/FileUtil.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;

namespace {

RunResult Trimline(const std::string& args) {
    return RunTrimline("--headless --autoplay " + args, 110);
}

struct Levels {
    int lines = 0;
    int victories = 0;
    int obstaclesHit = 0;
    long long coins = 0;
    std::vector<int> numbers;
};

// Adds up the level lines and ignores all other output. A line such as "level   3 victory ...
// obstacles hit 2 ... coins 15" adds 1 to lines and victories, 2 to obstaclesHit and 15 to coins,
// and appends 3 to numbers. So numbers has as many entries as lines counts, in the order played.
Levels Parse(const std::string& output) {
    Levels l;
    const std::regex line(R"(level\s+(\d+)\s+(victory|defeat)\s.*obstacles hit (\d+)\s.*coins (-?\d+))");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
        ++l.lines;
        l.numbers.push_back(std::stoi((*it)[1]));
        l.victories += (*it)[2] == "victory" ? 1 : 0;
        l.obstaclesHit += std::stoi((*it)[3]);
        l.coins += std::stoll((*it)[4]);
    }
    return l;
}

TEST(AutoplayCommand, PlaysFiveLevelsSavesTheProgressAndASecondRunGoesOn) {
    TRIMLINE_SKIP_ON_WEB("other processes (scripts/compare-autoplay.sh runs the program under node)");
    const fs::path folder = fs::temp_directory_path() / ("trimline-autoplay-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string args = "--levels 5 --seed 7 --skill 0.95 --data-dir " + folder.string();

    const RunResult first = Trimline(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const Levels a = Parse(first.output);
    ASSERT_EQ(a.lines, 5) << first.output;
    EXPECT_EQ(a.numbers.front(), 1);
    EXPECT_GE(a.victories, 1) << first.output;

    const auto save = nlohmann::json::parse(*Engine::ReadFile(folder / "SavesJson.json"));
    const auto& states = save["States"];
    // Only a victory moves the saved level on, and a new folder starts at level 1: four victories
    // in five levels leave 5 here.
    EXPECT_EQ(states["LevelManager"]["CurrentLevel"].get<int>(), 1 + a.victories);
    EXPECT_EQ(states["Ostrel.Managers.CurrencySystem.CurrencyManager"]["CurrencyCount"].get<long long>(), a.coins);
    EXPECT_TRUE(states["TutorialManager"]["IsPassed"].get<bool>());

    // The same seed and folder: the second run starts where the first one stopped.
    const RunResult second = Trimline(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const Levels b = Parse(second.output);
    ASSERT_EQ(b.lines, 5) << second.output;
    EXPECT_EQ(b.numbers.front(), 1 + a.victories);
    const auto after = nlohmann::json::parse(*Engine::ReadFile(folder / "SavesJson.json"));
    EXPECT_EQ(after["States"]["Ostrel.Managers.CurrencySystem.CurrencyManager"]["CurrencyCount"].get<long long>(),
              a.coins + b.coins);
    fs::remove_all(folder);
}

// Every shipped level can be won by a player who judges every hair and obstacle right: the bot at
// skill 1 wins the 24 levels one after another, touching no obstacle.
TEST(AutoplayCommand, SkillOneWinsEveryShippedLevelInOneRun) {
    TRIMLINE_SKIP_ON_WEB("other processes (scripts/compare-autoplay.sh runs the program under node)");
    const fs::path folder = fs::temp_directory_path() / ("trimline-autoplay-all-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const RunResult run = Trimline("--levels 24 --seed 5 --skill 1 --data-dir " + folder.string());
    // Removed before the checks, because a failed ASSERT returns from the test at once and would
    // leave the folder behind.
    fs::remove_all(folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Levels l = Parse(run.output);
    ASSERT_EQ(l.lines, 24) << run.output;
    EXPECT_EQ(l.victories, 24) << run.output;
    EXPECT_EQ(l.obstaclesHit, 0) << run.output;
    for (int i = 0; i < l.lines; ++i) EXPECT_EQ(l.numbers[static_cast<std::size_t>(i)], i + 1) << run.output;
}

}  // namespace
