#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "RunTrimline.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/FolderLock.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;

namespace {

fs::path Folder(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("trimline-app-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    return folder;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A second game on a private folder that another one holds says so once and plays without saving;
// the first one's files are left as they are. Here the test itself is the first game.
TEST(PrivateFolder, ASecondInstanceSaysSoAndSavesNothing) {
    TRIMLINE_SKIP_ON_WEB("other processes and flock");
    const char* const modes[] = {"--headless --autoplay --levels 1 --seed 2", "--headless --frames 120"};
    for (const std::string mode : modes) {
        const fs::path folder = Folder("second");
        Engine::FolderLock first;
        ASSERT_EQ(first.Take(folder), Engine::FolderLock::Result::Held);
        const std::string preferences = R"({"PrivacyPolicyAccepted": 1})";
        std::FILE* f = std::fopen((folder / "preferences.json").c_str(), "w");
        std::fputs(preferences.c_str(), f);
        std::fclose(f);
        const std::string args = mode + " --data-dir " + folder.string();

        const RunResult second = RunTrimline(args);
        EXPECT_EQ(second.exitCode, 0) << mode << second.output;
        const std::string line = "APP: another Trimline is running with the private data folder " +
                                 folder.string() + "; this run saves nothing";
        const auto at = second.output.find(line);
        EXPECT_NE(at, std::string::npos) << mode << second.output;
        EXPECT_EQ(second.output.find(line, at + 1), std::string::npos) << mode << second.output;
        EXPECT_EQ(second.output.find("failed"), std::string::npos) << mode << second.output;
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"preferences.json", Engine::FolderLock::FileName}))
            << mode;
        EXPECT_EQ(Engine::ReadFile(folder / "preferences.json"), preferences) << mode;

        // Once the first has gone, the folder is the next one's.
        first.Release();
        const RunResult next = RunTrimline(args);
        EXPECT_EQ(next.exitCode, 0) << mode << next.output;
        EXPECT_EQ(next.output.find("another Trimline"), std::string::npos) << mode << next.output;
        EXPECT_TRUE(fs::exists(folder / "SavesJson.json")) << mode;
        fs::remove_all(folder);
    }
}

// A second game on a folder whose player accepted the privacy policy and has progress reads both: it
// goes to the game scene, not the gate, and plays on from the saved level; it writes nothing there.
TEST(PrivateFolder, ASecondInstanceReadsTheFolderAndWritesNothing) {
    TRIMLINE_SKIP_ON_WEB("other processes and flock");
    const fs::path folder = Folder("second-reads");
    const RunResult played = RunTrimline("--headless --autoplay --levels 2 --skill 1 --seed 2 --data-dir " +
                                         folder.string());
    ASSERT_EQ(played.exitCode, 0) << played.output;
    std::FILE* f = std::fopen((folder / "preferences.json").c_str(), "w");
    std::fputs(R"({"PrivacyPolicyAccepted": 1})", f);
    std::fclose(f);
    auto contents = [&folder] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : Names(folder))
            files.emplace_back(name, Engine::ReadFile(folder / name).value_or("<unreadable>"));
        return files;
    };
    const auto before = contents();

    Engine::FolderLock first;
    ASSERT_EQ(first.Take(folder), Engine::FolderLock::Result::Held);
    const RunResult scene = RunTrimline("--headless --frames 120 --data-dir " + folder.string());
    EXPECT_EQ(scene.exitCode, 0) << scene.output;
    EXPECT_NE(scene.output.find("another Trimline is running"), std::string::npos) << scene.output;
    // The gate's scene holds a few dozen objects, the game's hundreds.
    std::smatch objects;
    ASSERT_TRUE(std::regex_search(scene.output, objects, std::regex(R"(, (\d+) objects in the scene)")))
        << scene.output;
    EXPECT_GT(std::stoi(objects[1].str()), 100) << "the privacy gate was shown again";

    const RunResult bot = RunTrimline("--headless --autoplay --levels 1 --skill 1 --seed 2 --data-dir " +
                                      folder.string());
    EXPECT_EQ(bot.exitCode, 0) << bot.output;
    EXPECT_NE(bot.output.find("level   3"), std::string::npos) << "the saved level is played on\n"
                                                                 << bot.output;
    EXPECT_EQ(contents(), before);
    first.Release();
    fs::remove_all(folder);
}

// Deleting the lock file while a game holds the folder does not let a second game in: it says so and
// saves nothing, and the first one's files are left as they are.
TEST(PrivateFolder, ASecondInstanceIsRefusedEvenWhenTheLockFileIsDeleted) {
    TRIMLINE_SKIP_ON_WEB("flock and other processes");
    const fs::path folder = Folder("lock-deleted");
    Engine::FolderLock first;
    ASSERT_EQ(first.Take(folder), Engine::FolderLock::Result::Held);
    fs::remove(folder / Engine::FolderLock::FileName);
    const RunResult second = RunTrimline("--headless --frames 60 --data-dir " + folder.string());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("APP: another Trimline is running with the private data folder " +
                                 folder.string()),
              std::string::npos)
        << second.output;
    EXPECT_TRUE(Names(folder).empty());
    fs::remove_all(folder);
}

// A FIFO in place of the analytics file: the game is not held (the bot plays its levels and they are
// saved), the file is named in the log, and the FIFO is left alone.
TEST(PrivateFolder, AFifoInPlaceOfTheAnalyticsFileHoldsNeitherTheGameNorItsSaves) {
    TRIMLINE_SKIP_ON_WEB("FIFOs and other processes");
    const fs::path folder = Folder("analytics-fifo");
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "analytics.jsonl").c_str(), 0600), 0);
    std::FILE* f = std::fopen((folder / "preferences.json").c_str(), "w");
    std::fputs(R"({"PrivacyPolicyAccepted": 1})", f);
    std::fclose(f);
    const RunResult run =
        RunTrimline("--headless --autoplay --levels 2 --seed 2 --skill 1 --data-dir " + folder.string(), 120);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("autoplay: 2 levels played"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ANALYTICS: cannot open " + (folder / "analytics.jsonl").string() +
                              ": a FIFO, not a regular file"),
              std::string::npos)
        << run.output;
    const auto save =
        nlohmann::json::parse(Engine::ReadFile(folder / "SavesJson.json").value_or(""), nullptr, false);
    ASSERT_FALSE(save.is_discarded()) << run.output;
    EXPECT_GE(save["States"]["LevelManager"].value("CurrentLevel", 0), 2) << run.output;
    struct stat info {};
    ASSERT_EQ(::lstat((folder / "analytics.jsonl").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    fs::remove_all(folder);
}

// A private data folder that is a link (to a folder of someone else's choosing) is refused: the run
// says so, saves nothing and puts nothing where the link points.
TEST(PrivateFolder, AFolderThatIsALinkIsRefusedAndTheRunSavesNothing) {
    TRIMLINE_SKIP_ON_WEB("other processes");
    const fs::path base = Folder("linked");
    fs::create_directories(base / "elsewhere");
    fs::create_symlink(base / "elsewhere", base / "trimline");
    for (const char* mode : {"--headless --frames 60", "--headless --autoplay --levels 1 --seed 3"}) {
        const RunResult run = RunTrimline(std::string(mode) + " --data-dir " + (base / "trimline").string());
        EXPECT_EQ(run.exitCode, 0) << mode << run.output;
        EXPECT_NE(run.output.find("the private data folder " + (base / "trimline").string() +
                                  " is a symbolic link"),
                  std::string::npos)
            << mode << run.output;
        EXPECT_NE(run.output.find("this run saves nothing"), std::string::npos) << mode << run.output;
        EXPECT_TRUE(Names(base / "elsewhere").empty()) << mode;
    }
    fs::remove_all(base);
}

// The real program, started as a shell would, its output read through a pipe.
struct Running {
    pid_t pid = -1;
    int out = -1;
};

Running Start(const std::string& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const std::string command = std::string("exec ") + TRIMLINE_EXE + " " + args;
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Reads what the program prints until a line of it begins with `start` (or it ends, or a minute
// passes); what was read is kept in `text`.
void ReadUntilLine(const Running& r, const std::string& start, std::string& text) {
    char buffer[4096];
    while (text.find("\n" + start) == std::string::npos && text.rfind(start, 0) != 0) {
        pollfd p{r.out, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            return;
        const ssize_t n = ::read(r.out, buffer, sizeof buffer);
        if (n <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Everything the program printed before it ended.
std::string Collect(const Running& r, std::string text = {}) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(r.out, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(r.out);
    return text;
}

int LastWon(const std::string& output, int before) {
    const std::regex won(R"(level\s+(\d+)\s+victory)");
    for (std::sregex_iterator it(output.begin(), output.end(), won), end; it != end; ++it)
        before = std::max(before, std::stoi((*it)[1]));
    return before;
}

// A long autoplay killed (SIGKILL) at random moments, again and again on one folder: after every
// kill the save parses, nothing is set aside as unreadable at the next start, and the level saved is
// never below the last level the bot won.
TEST(PrivateFolder, KillsAtRandomMomentsNeverLoseAWonLevel) {
    TRIMLINE_SKIP_ON_WEB("other processes and signals");
    const fs::path folder = Folder("kills");
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMs(0, 300);
    int lastWon = 0;
    int kills = 0;
    int killedMidLevel = 0;
    for (int round = 0; round < 30; ++round) {
        const Running run = Start("--headless --autoplay --levels 500 --seed " + std::to_string(round + 1) +
                                  " --skill 0.95 --data-dir " + folder.string());
        ASSERT_GT(run.pid, 0);
        // Every other kill comes after the first level of the run has ended, so that some come
        // while levels are played however slow the machine is; the others may come at the start.
        std::string early;
        if (round % 2 == 1)
            ReadUntilLine(run, "level ", early);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(run.pid, SIGKILL);
        int status = 0;
        ::waitpid(run.pid, &status, 0);
        const std::string output = Collect(run, early);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before its kill:\n" << output;
        ++kills;
        EXPECT_EQ(output.find("cannot be used"), std::string::npos) << "round " << round << ":\n" << output;
        const int wonBefore = lastWon;
        lastWon = LastWon(output, lastWon);
        killedMidLevel += lastWon == wonBefore ? 0 : 1;
        const fs::path save = folder / "SavesJson.json";
        if (!fs::exists(save)) {
            EXPECT_EQ(lastWon, 0) << "round " << round << ": a level was won and the save is gone";
            continue;
        }
        const auto text = Engine::ReadFile(save);
        ASSERT_TRUE(text) << "round " << round;
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << "round " << round << ": the save does not parse:\n" << *text;
        const int saved = json["States"]["LevelManager"].value("CurrentLevel", 0);
        EXPECT_GE(saved, std::max(lastWon, 1)) << "round " << round << ":\n" << output;
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos) << entry.path();
    EXPECT_EQ(kills, 30);
    EXPECT_GT(lastWon, 1) << "the kills should come while levels are played";
    std::printf("30 kills; levels won before a kill in %d of them; last level won %d\n", killedMidLevel,
                lastWon);
    fs::remove_all(folder);
}

}  // namespace
