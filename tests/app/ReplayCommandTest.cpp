// `trimline --replay FILE` and the replays every run keeps, through the real program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunTrimline.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<fs::path> Replays(const fs::path& privateFolder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(privateFolder / "replays", ec))
        if (e.path().extension() == ".replay")
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

class ReplayCommand : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("trimline-replay-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    // Two levels by the bot in a fresh private folder, with adverts that fill and fail; its replay.
    fs::path RecordTwoLevels(const std::string& more = "") {
        const RunResult run = RunTrimline("--headless --autoplay --levels 2 --seed 5 --ads fill=0.7,show-fail=0.3 "
                                          "--data-dir " + (work / "saves").string() + " " + more, 110);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const auto kept = Replays(work / "saves");
        EXPECT_EQ(kept.size(), 1u);
        return kept.empty() ? fs::path() : kept.back();
    }

    fs::path work;
};

TEST_F(ReplayCommand, TheBotsRunIsKeptAndPlaysBackToTheSameEnd) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const fs::path replay = RecordTwoLevels();
    ASSERT_FALSE(replay.empty());
    const std::string text = Read(replay);
    EXPECT_NE(text.find("\"source\":\"autoplay\""), std::string::npos);
    EXPECT_NE(text.find("\"ads\":["), std::string::npos) << "the network's deliveries are kept";
    EXPECT_NE(text.find("{\"end\":"), std::string::npos);

    const RunResult played = RunTrimline("--headless --replay " + replay.string(), 110);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_NE(played.output.find("the save, the coins, the level and each level's state match the recording"),
              std::string::npos)
        << played.output;
    // Playing never touches the player's folder: the recording's own save is as it was.
    EXPECT_EQ(Replays(work / "saves").size(), 1u);
}

// What the replay says went otherwise, and the first frame where it did.
TEST_F(ReplayCommand, AnEditedFrameIsNamedAsTheFirstThatDiffers) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const fs::path replay = RecordTwoLevels();
    ASSERT_FALSE(replay.empty());
    // The 300th frame's step made longer: the game clock runs ahead from there.
    std::stringstream lines(Read(replay));
    std::string text;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        if (++number == 301)
            line = std::regex_replace(line, std::regex("\"dt\":[^,}]*"), "\"dt\":0.05");
        text += line + "\n";
    }
    const fs::path edited = work / "edited.replay";
    Write(edited, text);
    const RunResult played = RunTrimline("--headless --replay " + edited.string(), 110);
    EXPECT_EQ(played.exitCode, 5) << played.output;
    // Line 301 is frame 299: the header and the first level's line come before it.
    EXPECT_NE(played.output.find("REPLAY: " + edited.string() +
                                 ": the run went otherwise than recorded: frame 299: the state's digest is "),
              std::string::npos)
        << played.output;
}

TEST_F(ReplayCommand, AReplayOverChangedDataOrFromAnotherBuildIsRefusedAndNamed) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const fs::path data = work / "data";
    fs::copy(TRIMLINE_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path replay = RecordTwoLevels("--data " + data.string());
    ASSERT_FALSE(replay.empty());

    // A designer changes a value after the recording.
    const fs::path levels = data / "config" / "Ads.json";
    ASSERT_TRUE(fs::exists(levels));
    Write(levels, Read(levels) + "\n");
    RunResult played = RunTrimline("--headless --replay " + replay.string() + " --data " + data.string(), 60);
    EXPECT_EQ(played.exitCode, 1) << played.output;
    EXPECT_NE(played.output.find("REPLAY: " + replay.string() + ": it was recorded over other designer data"),
              std::string::npos)
        << played.output;
    EXPECT_NE(played.output.find("the data in " + data.string() + " has digest"), std::string::npos) << played.output;

    // Made by another version of the game.
    std::string text = Read(replay);
    const std::size_t version = text.find("\"version\":\"");
    ASSERT_NE(version, std::string::npos);
    text.insert(version + 11, "9.");
    const fs::path other = work / "other-build.replay";
    Write(other, text);
    played = RunTrimline("--headless --replay " + other.string(), 60);
    EXPECT_EQ(played.exitCode, 1) << played.output;
    EXPECT_NE(played.output.find("REPLAY: " + other.string() + ": it was recorded by Trimline 9."), std::string::npos)
        << played.output;

    // Not a replay at all.
    Write(work / "notes.replay", "hello\n");
    played = RunTrimline("--headless --replay " + (work / "notes.replay").string(), 60);
    EXPECT_EQ(played.exitCode, 1) << played.output;
    EXPECT_NE(played.output.find("REPLAY: " + (work / "notes.replay").string() + ": line 1: the line is not a JSON object"),
              std::string::npos)
        << played.output;
}

// Recording changes nothing of the run: from the privacy gate on (where the game's managers are not
// up yet), a recorded run ends as the same run unrecorded, object for object, with the same save.
TEST_F(ReplayCommand, ARecordedRunGoesAsItWouldUnrecorded) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const std::string common = "--headless --frames 240 --seed 3 ";
    const RunResult recorded = RunTrimline(common + "--data-dir " + (work / "a").string(), 60);
    // A folder in the file's place: the run is not recorded.
    fs::create_directories(work / "not-a-file");
    const RunResult plain =
        RunTrimline(common + "--data-dir " + (work / "b").string() + " --record " + (work / "not-a-file").string(), 60);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(Replays(work / "a").size(), 1u);
    EXPECT_NE(plain.output.find("REPLAY: the replay " + (work / "not-a-file").string() + " cannot be written"),
              std::string::npos)
        << plain.output;
    const auto last = [](const std::string& out) { return out.substr(out.rfind("headless: ran")); };
    EXPECT_EQ(last(recorded.output), last(plain.output));
    EXPECT_EQ(Read(work / "a" / "SavesJson.json"), Read(work / "b" / "SavesJson.json"));
}

// A run that ends by a crash signal says where its replay is, and the replay plays as far as the
// run got.
TEST_F(ReplayCommand, ARunEndedByACrashSignalSaysWhereItsReplayIsKept) {
    TRIMLINE_SKIP_ON_WEB("other processes and signals");
    const fs::path replay = work / "crashed.replay";
    const fs::path out = work / "out.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        dup2(file, STDERR_FILENO);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const std::string folder = (work / "saves").string();
        execl(TRIMLINE_EXE, TRIMLINE_EXE, "--headless", "--frames", "100000000", "--data-dir", folder.c_str(),
              "--record", replay.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once it has played some frames, the crash.
    for (int waited = 0; waited < 60000; waited += 50) {
        std::error_code ec;
        if (fs::file_size(replay, ec) > 20000 && !ec)
            break;
        usleep(50000);
    }
    kill(pid, SIGSEGV);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    const std::string said = Read(out);
    EXPECT_NE(said.find("APP: the run ended by a segmentation fault; its replay is kept at " + replay.string() +
                        " (attach it to the bug report)"),
              std::string::npos)
        << said;

    const RunResult played = RunTrimline("--headless --replay " + replay.string(), 110);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_NE(played.output.find("each as recorded; the recording has no end"), std::string::npos) << played.output;
}

}  // namespace
