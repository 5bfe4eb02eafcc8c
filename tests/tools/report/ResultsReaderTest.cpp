/*
 * Checks how a results folder is read and what happens when it is damaged. The ReadResults tests
 * look at the parsed rows; the WriteReport tests run the whole way from folder to page and look at
 * the error text, the files left behind and the memory used. Tests that alter files do so in a
 * ResultsFolder of their own. The last test writes a very large folder and runs the report in a
 * forked child, because a memory limit set in the test process itself would also bind the tests
 * after it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/WebSkip.hpp"
#include "tests/tools/report/ResultsFolder.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace {

using ReportTests::ReadText;
using ReportTests::ResultsFolder;
using ReportTests::WriteText;

// The counts show that no row is lost: three profiles of two careers each make six careers.
TEST(ReadResults, ReadsTheFixtureWhole) {
    std::string error;
    const auto results = Sim::ReadResults(ReportTests::kSmallResults, &error);
    ASSERT_TRUE(results) << error;
    EXPECT_EQ(results->meta.profiles.size(), 3u);
    EXPECT_EQ(results->meta.profiles[0].label, "New player");
    EXPECT_EQ(results->meta.skinPrice, 100);
    EXPECT_EQ(results->attempts.size(), 35u);
    EXPECT_EQ(results->careers.size(), 6u);
    const Sim::AttemptRow& defeat = results->attempts[1];
    EXPECT_FALSE(defeat.won);
    EXPECT_EQ(defeat.level, 2);
    EXPECT_EQ(defeat.defeatSector, 2);
    EXPECT_DOUBLE_EQ(defeat.seconds, 16.25);
    // The -1 for a career that never owned every skin must come through as it is, since the
    // figures leave out such careers by it.
    EXPECT_EQ(results->careers[1].allSkinsLevel, -1);
}

// Turns each line end into \r\n. Were the \r kept, it would stick to the last field of a row and
// to the header, and both would be refused.
TEST(ReadResults, SpreadsheetLineEndsAreRead) {
    ResultsFolder folder;
    std::string text = ReadText(folder / "careers.csv");
    // The insertion moves the newline to at + 1, so the search goes on from at + 2; from at + 1 it
    // would find the same newline again without end.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
        text.insert(at, "\r");
    }
    WriteText(folder / "careers.csv", text);
    std::string error;
    const auto results = Sim::ReadResults(folder.Path(), &error);
    ASSERT_TRUE(results) << error;
    EXPECT_EQ(results->careers.size(), 6u);
}

// Each broken file is refused with its name, the line and what is wrong, and nothing in the folder
// changes: neither the results nor the page written from them before.
TEST(WriteReport, MalformedResultsAreRefusedNamingFileAndLine) {
    // One damage to one file. `error` is the message from the file name on; the folder's path is
    // put before it when it is checked.
    struct Case {
        const char* file;
        int line;  // 0: the whole file is `text`
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"attempts.csv", 1, "profile,career,level",
                  "attempts.csv:1: the header is \"profile,career,level\""},
             Case{"attempts.csv", 0, "", "attempts.csv:1: empty; expected the header line"},
             Case{"attempts.csv", 3, "new,0,2,1,defeat,2,5,16,2,0,0,0,40,1,0,16.25,89.75",
                  "attempts.csv:3: 17 fields; expected 18"},
             Case{"attempts.csv", 2, "new,0,1,1,lost,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
                  "attempts.csv:2: result is \"lost\"; expected win or defeat"},
             Case{"attempts.csv", 4, "new,0,2,2,win,-1,5,50,3,4,20,50,9O,1,1,33.5,160.25,0",
                  "attempts.csv:4: coins_total is \"9O\"; expected an integer"},
             Case{"attempts.csv", 2, "new,0,0,1,win,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
                  "attempts.csv:2: level is 0; expected 1 or more"},
             Case{"attempts.csv", 2, "pro,0,1,1,win,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
                  "attempts.csv:2: profile \"pro\" is not among the profiles of meta.json"},
             Case{"attempts.csv", 3, "new,0,2,1,defeat,-1,5,16,2,0,0,0,40,1,0,16.25,89.75,0",
                  "attempts.csv:3: defeat_sector is -1 on a defeat; expected 0 to 4"},
             Case{"attempts.csv", 3, "new,0,2,1,defeat,5,5,16,2,0,0,0,40,1,0,16.25,89.75,0",
                  "attempts.csv:3: defeat_sector is 5 on a defeat; expected 0 to 4"},
             Case{"attempts.csv", 2, "new,0,1,1,win,2,5,45,3,3,10,40,40,1,1,32.5,69.5,0",
                  "attempts.csv:2: defeat_sector is 2 on a win; expected -1"},
             Case{"attempts.csv", 2, "new,0,1,1,win,-1,5,45,3,3,10,40,40,1,1,nan,69.5,0",
                  "attempts.csv:2: seconds is \"nan\"; expected a number"},
             Case{"attempts.csv", 2, "new,0,1,1,win,-1,5,45,3,3,10,40,-40,1,1,32.5,69.5,0",
                  "attempts.csv:2: coins_total is -40; expected 0 or more"},
             Case{"attempts.csv", 2, "new,0,1,1,win,-1,5,45,3,3,10,40,40,1,1,32.5,69.5,41",
                  "attempts.csv:2: reward_extra is 41; expected at most coins_earned (40)"},
             Case{"attempts.csv", 5, "", "attempts.csv:5: empty line"},
             Case{"careers.csv", 1, "profile,career", "careers.csv:1: the header is \"profile,career\""},
             Case{"careers.csv", 3, "new,1,1001,4,6,80,2,-1,291.5,3,291.5",
                  "careers.csv:3: all_skins_level and all_skins_seconds disagree"},
             Case{"careers.csv", 2, "new,0,1000,4,7,20,3,0,348.75,4,348.75",
                  "careers.csv:2: all_skins_level is 0"},
             Case{"meta.json", 0, "{\n  \"skinPrice\": 100,\n  \"profiles\": [\n",
                  "meta.json:4: not valid JSON"},
             Case{"meta.json", 0, "[1, 2]", "meta.json:1: expected a JSON object"},
             Case{"meta.json", 0,
                  "{\"careersPerProfile\": 2, \"skinsTotal\": 3, \"levelsInData\": 3, \"maxLevels\": 4, "
                  "\"profiles\": [{\"name\": \"new\"}]}",
                  "meta.json: field \"skinPrice\" is missing"},
             Case{"meta.json", 0,
                  "{\"careersPerProfile\": 2, \"skinPrice\": 0, \"skinsTotal\": 3, \"levelsInData\": 3, "
                  "\"maxLevels\": 4, \"profiles\": [{\"name\": \"new\"}]}",
                  "meta.json:1: field \"skinPrice\" is 0; expected 1 or more"},
             Case{
                 "meta.json", 0,
                 "{\"careersPerProfile\": 2, \"skinPrice\": \"100\", \"skinsTotal\": 3, \"levelsInData\": 3, "
                 "\"maxLevels\": 4, \"profiles\": [{\"name\": \"new\"}]}",
                 "meta.json:1: field \"skinPrice\" is \"100\"; expected an integer"},
             Case{"meta.json", 0,
                  "{\"careersPerProfile\": 2, \"skinPrice\": 100, \"skinsTotal\": 3, \"levelsInData\": 3, "
                  "\"maxLevels\": 4, \"profiles\": []}",
                  "meta.json:1: field \"profiles\" is []; expected a list of 1 to 100 profiles"},
             Case{"meta.json", 0,
                  "{\"careersPerProfile\": 2, \"skinPrice\": 100, \"skinsTotal\": 3, \"levelsInData\": 3, "
                  "\"maxLevels\": 4, \"profiles\": [{\"name\": \"new\"}, {\"name\": \"new\"}]}",
                  "meta.json:1: profiles[1].name \"new\" comes twice"},
             Case{"meta.json", 0,
                  "{\"careersPerProfile\": 2, \"skinPrice\": 100, \"skinsTotal\": 3, \"levelsInData\": 3, "
                  "\"maxLevels\": 4, \"profiles\": [{\"name\": \"new player\"}]}",
                  "meta.json:1: profiles[0].name is \"new player\"; expected 1 to 40 letters, digits, _ and "
                  "- only"},
         }) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.line) + ": " + c.text);
        ResultsFolder folder;
        // Stands in for an earlier report, so that the comparison below also shows that a failed
        // run does not overwrite it.
        WriteText(folder / "index.html", "the page from before\n");
        if (c.line == 0) {
            WriteText(folder / c.file, c.text);
        } else {
            folder.ReplaceLine(c.file, c.line, c.text);
        }
        // Taken after the damage is done, so the broken file itself is part of what must stay
        // unchanged.
        std::map<std::string, std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            before[entry.path().filename().string()] = ReadText(entry.path());
        }

        std::string error;
        EXPECT_FALSE(Sim::WriteReport(folder.Path(), &error));
        // Joining the folder and the message gives a text such as <folder>/attempts.csv:5: empty
        // line. Searching for it allows other words around it but demands the full path.
        EXPECT_NE(error.find((folder.Path() / c.error).string()), std::string::npos) << error;

        std::map<std::string, std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            after[entry.path().filename().string()] = ReadText(entry.path());
        }
        // The maps hold names and contents, so a temporary file left behind fails the test just as
        // a changed one does.
        EXPECT_EQ(after, before);
    }
}

// Here the whole message is compared, not a part of it. There is no line number, as there is no
// file to count lines in.
TEST(WriteReport, MissingFilesAreNamed) {
    for (const char* file : {"meta.json", "attempts.csv", "careers.csv"}) {
        ResultsFolder folder;
        std::filesystem::remove(folder / file);
        std::string error;
        EXPECT_FALSE(Sim::WriteReport(folder.Path(), &error));
        EXPECT_EQ(error, (folder / file).string() + ": missing");
        EXPECT_FALSE(std::filesystem::exists(folder / "index.html"));
    }
    ResultsFolder folder;
    std::filesystem::remove(folder / "attempts.csv");
    // A folder with the expected name does exist, so it must be told apart from a missing file and
    // refused before it is read as one.
    std::filesystem::create_directory(folder / "attempts.csv");
    std::string error;
    EXPECT_FALSE(Sim::WriteReport(folder.Path(), &error));
    EXPECT_EQ(error, (folder / "attempts.csv").string() + ": not a regular file");
}

// The data segment of this process now, from /proc (VmData, in bytes).
[[maybe_unused]] long DataBytes() {
    // Linux gives the size as a line such as "VmData:    1234 kB". The name takes 7 characters;
    // stol skips the blanks after it and stops at the unit, and the factor 1024 turns the kB into
    // bytes.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmData:", 0) == 0) {
            return std::stol(line.substr(7)) * 1024;
        }
    }
    // Without such a line the result is 0, and the limit built on it would then be 64 MiB for the
    // whole data segment.
    return 0;
}

// The page of a run of half a million careers is written in a process that may not grow by more than
// 64 MiB: the rows are read one at a time and the figures kept as sums and tallies, never as the
// rows themselves (which would take some 250 MB here). The address sanitizer's shadow memory leaves
// no limit to set, so that build only reads the folder.
TEST(WriteReport, AFolderOfAMillionRowsIsReadInFlatMemory) {
    TRIMLINE_SKIP_ON_WEB("fork and memory limits");
    constexpr int kCareers = 500000;
    ResultsFolder folder;
    std::string meta = ReadText(folder / "meta.json");
    const std::string two = "\"careersPerProfile\": 2";
    // The meta data must agree with the rows written below. The text searched for has to be in the
    // fixture exactly so, blank included; otherwise `replace` throws.
    meta.replace(meta.find(two), two.size(), "\"careersPerProfile\": " + std::to_string(kCareers));
    WriteText(folder / "meta.json", meta);
    {
        // The block closes both files before the fork, which writes out their buffers; the child
        // would otherwise read files that lack their last rows.
        std::ofstream attempts(folder / "attempts.csv", std::ios::binary | std::ios::trunc);
        std::ofstream careers(folder / "careers.csv", std::ios::binary | std::ios::trunc);
        attempts << Sim::kAttemptsHeader << "\n";
        careers << Sim::kCareersHeader << "\n";
        // Two attempts per career make a million rows in attempts.csv, with half a million more in
        // careers.csv. The coins repeat after 97 and 89 values, so a tally has few different
        // values to hold however many rows there are. The rows keep the reader's rules: a defeat
        // in sector 2 of 5, and -1 for both the level and the seconds of the skins.
        for (int c = 0; c < kCareers; ++c) {
            const std::string career = std::to_string(c);
            attempts << "new," << career << ",1,1,win,-1,5,45,3,3,10,40," << c % 97 << ",1,1,32.5,69.5,0\n";
            attempts << "new," << career << ",2,1,defeat,2,5,16,2,0,0,0," << c % 89 << ",1,0,16.25,89.75,0\n";
            careers << "new," << career << "," << 1000 + c << ",1,2," << c % 89 << ",1,-1,-1,2,89.75\n";
        }
    }
    // Empties the stdio buffers first, since the child gets a copy of them and text still waiting
    // there could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // The child does nothing but write the report and leaves through _exit. That skips the
    // destructors and the rest of the test program, which belong to the parent; the folder in
    // particular must still be there when the parent reads the page.
    if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
        // What the process already holds is added to the allowance, so the limit measures growth
        // alone: 64 << 20 is 67,108,864 bytes on top of the present size.
        const rlim_t room = static_cast<rlim_t>(DataBytes()) + (rlim_t{64} << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_DATA, &limit);
#endif
        std::string error;
        // A failed EXPECT in the child would be lost to the parent, so the outcome travels as the
        // exit code and the reason goes to stderr.
        const bool written = Sim::WriteReport(folder.Path(), &error);
        if (!written) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself. A crash is reported here with
    // its signal instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string page = ReadText(folder / "index.html");
    EXPECT_NE(page.find("500,000 careers per profile"), std::string::npos);
    // The level 1 coins run from 0 to 96 again and again. 500,000 is 5154 full rounds and 62
    // values more, so 0 to 47 fill the first 247,440 places and 48 the next 5155. Both middle
    // places, 250,000 and 250,001, fall among the 48s.
    EXPECT_NE(page.find("data-plot=\"coins\" data-profile=\"new\" data-level=\"1\" data-value=\"48\""),
              std::string::npos);
}

}  // namespace
