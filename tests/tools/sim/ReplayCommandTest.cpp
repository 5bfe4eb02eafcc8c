// trimline-sim replay: an attempt row played again gives the row; the report names attempts to replay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay/ReplayRun.hpp"
#include "engine/core/FileUtil.hpp"
#include "tools/sim/Options.hpp"
#include "tools/sim/ReplayCommand.hpp"

namespace fs = std::filesystem;

namespace {

// What one call of the tool gave back: its exit status and the text it wrote to each stream. The
// -1 stands until the tool has returned.
struct Said {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool's main function inside the test process. `args` is taken by value because the
// program's name has to go in front as argv[0]. The pointers in argv are collected only after that
// insert, which may move the strings, and they stay good because `args` is not changed again.
Said Sim(std::vector<std::string> args) {
    args.insert(args.begin(), "trimline-sim");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    Said said;
    // GoogleTest allows one capture of a stream at a time, so both are ended before returning, and
    // a caller may start its own only between calls.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    said.status = Sim::SimMain(static_cast<int>(argv.size()), argv.data(), TRIMLINE_DATA_DIR);
    said.err = testing::internal::GetCapturedStderr();
    said.out = testing::internal::GetCapturedStdout();
    return said;
}

// A new player who loses now and then, and a sure one; a few careers of two levels.
constexpr const char* kProfiles = R"({"profiles": [
  {"name": "new", "skill": 0.75, "reactionSeconds": 0.02, "tapsPerSecond": 5, "adChance": 0.5},
  {"name": "casual", "skill": 1, "tapsPerSecond": 10, "shop": "whenAffordable"}
]})";

// Each test gets a run of its own, played in SetUp: two profiles, three careers each, up to two
// levels. Tests may therefore alter the results, as the one with the changed row does.
class SimReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the name, so the folder is emptied before use.
        folder = fs::temp_directory_path() / ("trimline-sim-replay-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The unnamed stream is closed at the end of the statement, so the profiles are on disk
        // before the tool reads them.
        std::ofstream(folder / "p.json") << kProfiles;
        const Said run = Sim({"--profiles", (folder / "p.json").string(), "--careers", "3", "--max-levels", "2",
                              "--seed", "9", "--threads", "2", "--out", (folder / "out").string()});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works on
        // results that were not written.
        ASSERT_EQ(run.status, 0) << run.err;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The attempts.csv rows as PROFILE/CAREER/LEVEL/TRY.
    std::vector<std::string> Keys() const {
        // Reads the file anew at each call, so it shows changes a test has made. The first four
        // cells joined by slashes are the form in which the replay command takes an attempt.
        std::vector<std::string> keys;
        std::istringstream csv(Engine::ReadFile(folder / "out" / "attempts.csv").value_or(""));
        std::string line;
        std::getline(csv, line);  // the header
        while (std::getline(csv, line)) {
            std::vector<std::string> cells;
            std::stringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');)
                cells.push_back(cell);
            keys.push_back(cells[0] + "/" + cells[1] + "/" + cells[2] + "/" + cells[3]);
        }
        return keys;
    }

    fs::path folder;
};

TEST_F(SimReplay, EveryAttemptRowReplaysToItsRow) {
    const std::vector<std::string> keys = Keys();
    // Six careers with at least one attempt each give six rows or more. Without this an empty
    // table would pass, as the loop would have nothing to check.
    ASSERT_GE(keys.size(), 6u);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const Said played =
            Sim({"replay", (folder / "out").string(), key, "--profiles", (folder / "p.json").string()});
        EXPECT_EQ(played.status, 0) << played.out << played.err;
        EXPECT_NE(played.out.find("attempt " + key + " ("), std::string::npos) << played.out;
        EXPECT_NE(played.out.find("replayed: the same as its row"), std::string::npos) << played.out;
    }
}

// With --record the attempt's career is also kept as a game replay, which the game plays frame for
// frame as the tool played it.
TEST_F(SimReplay, TheCareerKeptAsAGameReplayPlaysAsTheToolPlayedIt) {
    // The last row's career is recorded into the test folder but outside the results, and TearDown
    // removes it with the rest.
    const std::string key = Keys().back();
    const fs::path file = folder / "career.replay";
    const Said played = Sim({"replay", (folder / "out").string(), key, "--profiles", (folder / "p.json").string(),
                             "--record", file.string()});
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    // Started only after Sim has returned, because Sim captures the same stream.
    testing::internal::CaptureStdout();
    const int status = Replay::PlayHeadless(file.string(), TRIMLINE_DATA_DIR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("frames played, each as recorded"), std::string::npos) << out;
}

// Changes a single cell of the table and leaves the key cells alone, so the replay still finds the
// row but gets another number. The status is 3 for a difference, apart from the 1 of a refused
// attempt.
TEST_F(SimReplay, ARowThatTheCareerDoesNotComeToIsNamedCellByCell) {
    const fs::path csv = folder / "out" / "attempts.csv";
    std::string text = Engine::ReadFile(csv).value_or("");
    // The first row's hairs shaved, one more than were.
    const std::size_t row = text.find('\n') + 1;
    // Collects the first eight commas of the row. The eighth cell, hairs_shaved, lies between
    // commas[6] and commas[7]: in "new,0,1,1,win,-1,5,45," that is the 45, which becomes 46.
    std::vector<std::size_t> commas;
    for (std::size_t at = row; commas.size() < 8; ++at)
        if (text[at] == ',')
            commas.push_back(at);
    const int shaved = std::stoi(text.substr(commas[6] + 1, commas[7] - commas[6] - 1));
    text.replace(commas[6] + 1, commas[7] - commas[6] - 1, std::to_string(shaved + 1));
    std::ofstream(csv, std::ios::binary) << text;
    const std::string key = Keys().front();
    const Said played = Sim({"replay", (folder / "out").string(), key, "--profiles", (folder / "p.json").string()});
    EXPECT_EQ(played.status, 3) << played.out << played.err;
    EXPECT_NE(played.out.find("  hairs_shaved: the row has " + std::to_string(shaved + 1) + ", the replay " +
                              std::to_string(shaved) + "\n"),
              std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("it differs from its row"), std::string::npos) << played.out;
}

// The first attempt is well formed but asks for level 99 of a run of two levels, so it is looked
// up and not found. The others fail on their form: a part too few, a career that is not a number,
// and ".." for a profile.
TEST_F(SimReplay, AnAttemptThatIsNoRowOrNoAttemptIsRefused) {
    const std::string out = (folder / "out").string();
    for (const auto& [attempt, says] : std::vector<std::pair<std::string, std::string>>{
             {"new/0/99/1", "attempts.csv has no attempt new/0/99/1"},
             {"new/0/1", "is not PROFILE/CAREER/LEVEL/TRY"},
             {"new/x/1/1", "is not PROFILE/CAREER/LEVEL/TRY"},
             {"../0/1/1", "is not PROFILE/CAREER/LEVEL/TRY"},
         }) {
        SCOPED_TRACE(attempt);
        const Said played = Sim({"replay", out, attempt, "--profiles", (folder / "p.json").string()});
        EXPECT_EQ(played.status, 1);
        EXPECT_NE(played.err.find(says), std::string::npos) << played.err;
    }
}

// The report's first defeats of the new players, and each level that stands out, name an attempt
// with its command; each command's attempt is a row.
TEST_F(SimReplay, TheReportNamesAttemptsToReplayThatAreRows) {
    const std::string page = Engine::ReadFile(folder / "out" / "index.html").value_or("");
    const std::vector<std::string> keys = Keys();
    // Group 1 is the attempt in the data attribute, and group 2 the folder argument of the command
    // shown to the reader.
    const std::regex command("<code class=\"replay\" data-attempt=\"([^\"]+)\">trimline-sim replay ([^ ]+) ");
    int found = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), command), end; it != end; ++it) {
        ++found;
        // The command names the folder as ".", so it is meant to be run from the folder that holds
        // the page.
        EXPECT_EQ((*it)[2].str(), ".") << "the page's own folder";
        EXPECT_NE(std::find(keys.begin(), keys.end(), (*it)[1].str()), keys.end()) << (*it)[1].str();
    }
    // The page need not have this section; where it does, at least one command must have been
    // found.
    if (page.find("id=\"first-defeats\"") != std::string::npos) {
        EXPECT_GT(found, 0);
    }
    std::size_t defeats = 0;
    // Counts the rows of the profile "new", whatever their result; rfind at position 0 matches
    // only a key that starts with it.
    for (const std::string& k : keys)
        defeats += k.rfind("new/", 0) == 0 ? 1 : 0;
    EXPECT_GT(defeats, 0u);
}

}  // namespace
