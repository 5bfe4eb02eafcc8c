// trimline-sim: profiles refused with the file and field named, the same files for the same seed
// whatever the threads and shards, merge refusals, and the profile's knobs reaching the game.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/Career.hpp"
#include "tools/sim/Options.hpp"
#include "tools/sim/Profile.hpp"
#include "tools/sim/Simulation.hpp"

namespace fs = std::filesystem;

namespace {

// A folder of a test's own that lasts as long as the object. The name keeps the tests of one
// process apart, and the process id keeps apart test programs that run at the same time.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("trimline-sim-" + name + "-" + std::to_string(::getpid()))) {
        // A process that was killed leaves its folder behind and its id can come round again.
        // Tests that expect a file not to exist need an empty start.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Runs on an early return too, so an ASSERT_ that leaves the test halfway still removes the
    // folder.
    ~TempFolder() { fs::remove_all(path); }
};

// A file that cannot be read gives a text with its path instead of stopping the test. Two missing
// files at different paths therefore compare unequal, and the failure message shows which path was
// missing.
std::string Read(const fs::path& file) {
    return Engine::ReadFile(file).value_or("<missing " + file.string() + ">");
}

// Binary mode keeps every byte as given, newlines included. The stream is a temporary, so the file
// is flushed and closed by the end of the statement and the next line can read it.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The program as the command line runs it; its exit status, and what it said on stderr.
int Sim(std::vector<std::string> args, std::string* errors = nullptr) {
    // SimMain takes its arguments as main does, with the program's name first, so the callers
    // leave the name out.
    args.insert(args.begin(), "trimline-sim");
    // The pointers lead into the strings of `args`, which must not be changed or resized from here
    // until SimMain returns.
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    // googletest allows one capture of stderr at a time, so this function must not be called while
    // a caller holds a capture of its own.
    testing::internal::CaptureStderr();
    // `Sim::` finds the namespace although this function has the same name, because a name before
    // `::` is looked up among namespaces and types and not among functions.
    const int status = Sim::SimMain(static_cast<int>(argv.size()), argv.data(), TRIMLINE_DATA_DIR);
    const std::string said = testing::internal::GetCapturedStderr();
    // With a null `errors` the captured text is dropped; the capture itself has to be ended either
    // way.
    if (errors)
        *errors = said;
    return status;
}

// The program in a child process whose files may grow to `maxFileBytes` at most, as on a disk that
// fills up (writes past it fail with EFBIG): its exit status, and what it said on stderr.
int SimOnAFullDisk(std::vector<std::string> args, rlim_t maxFileBytes, std::string* errors) {
    // The limit on file size belongs to a whole process, and a lowered hard limit cannot be raised
    // again without privilege. Setting it in a child keeps it away from the tests that follow.
    args.insert(args.begin(), "trimline-sim");
    // A pipe is not a regular file, so the limit does not touch it. googletest's own capture goes
    // through a temporary file, which the limit would cut short along with the results.
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    // Output still waiting in stdio's buffers would be copied by the fork and then printed twice,
    // once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::dup2(out[1], STDERR_FILENO);
        // The default action of SIGXFSZ ends the process. With the signal ignored the write fails
        // with EFBIG instead, and the program gets the chance to report it and clean up.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for each file by itself, not for their sum. With 0 a file can still be
        // created, but not one byte can be written to it.
        const rlimit limit{maxFileBytes, maxFileBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<const char*> argv;
        for (const auto& a : args)
            argv.push_back(a.c_str());
        // The child goes on from the fork as a copy of the test, so it must leave through _exit
        // below and never return into the test's code.
        const int status = Sim::SimMain(static_cast<int>(argv.size()), argv.data(), TRIMLINE_DATA_DIR);
        // _exit does not flush stdio, hence the flush by hand. It also skips exit handlers and
        // static destructors, which are the test program's and should run once, in the parent.
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::close(out[1]);
    // The parent has closed its copy of the writing end by now. While any copy stays open, read
    // does not report the end of the data and the loop below would wait for ever.
    std::string said;
    char buffer[4096];
    // The pipe is emptied before the child is waited for. The other way round, a child with more
    // to say than the pipe holds would block in its write while the parent blocked in waitpid.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (errors)
        *errors = said;
    // A child ended by a signal gives 128 plus the signal's number, as a shell does: signal 11
    // gives 139. A crash is thus not taken for the exit status 2 that the callers expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    // The map sorts by name, so two folders compare equal whatever order the directory lists them
    // in. A file too many or too few makes the maps differ as much as changed bytes do.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = Read(entry.path());
    return files;
}

// "sure" stands before "shaky", which is not alphabetical order. A run that sorted its profiles by
// name would therefore fail the check of the row order.
constexpr const char* kTwoProfiles = R"({"profiles": [
  {"name": "sure", "label": "Sure hand", "skill": 1, "tapsPerSecond": 10, "shop": "whenAffordable"},
  {"name": "shaky", "skill": 0.8, "reactionSeconds": 0.03, "tapsPerSecond": 5, "adChance": 0.5}
]})";

// The files compared byte for byte between runs. The page index.html is not among them; tests
// check only that it exists.
const char* const kFiles[] = {"meta.json", "attempts.csv", "careers.csv", "attempts.jsonl", "careers.jsonl"};

TEST(SimProfiles, TheShippedFileHasTheFourPlayersInOrder) {
    std::string error;
    const auto profiles = Sim::LoadProfiles(fs::path(TRIMLINE_DATA_DIR) / "sim" / "profiles.json", error);
    // ASSERT and not EXPECT, because the loops below read through `profiles`, which holds nothing
    // after a refusal.
    ASSERT_TRUE(profiles) << error;
    std::vector<std::string> names;
    for (const auto& p : *profiles)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"new", "casual", "good", "expert"}));
    // A person's hand: a mean reaction of 0.1 to 0.3 s, spread by tens of milliseconds.
    for (const auto& p : *profiles) {
        EXPECT_GE(p.reactionSeconds, 0.1f) << p.name;
        EXPECT_LE(p.reactionSeconds, 0.3f) << p.name;
        EXPECT_GE(p.reactionSpreadSeconds, 0.01f) << p.name;
        EXPECT_LE(p.reactionSpreadSeconds, 0.09f) << p.name;
    }
    std::string why;
    // A file may carry a list of "sources" beside its profiles. The profile here is valid, so the
    // complaint can only come from the number in that list.
    EXPECT_FALSE(Sim::ParseProfiles(R"({"sources": [1], "profiles": [{"name": "a", "skill": 1}]})", "p.json", why));
    EXPECT_EQ(why, "p.json:1: \"sources\" must be a list of texts (one line each, at most 1000 bytes)");
    EXPECT_FALSE(Sim::ParseProfiles(R"({"profiles": [{"name": "a", "skill": 1, "reactionSpreadSeconds": 0.5}]})",
                                    "p.json", why));
    EXPECT_NE(why.find("\"reactionSpreadSeconds\" is 0.5; it must be from 0 to 0.2"), std::string::npos) << why;
}

// Each text goes straight to ParseProfiles, without a file on disk. Three things are checked of
// each message: how it begins, what it says, and that it stays short.
TEST(SimProfiles, ABrokenFileIsRefusedNamingTheFileTheProfileAndTheField) {
    struct Case {
        std::string text;
        const char* says;
    };
    // 600 characters is twice the length allowed for a message below, so a message that quoted the
    // key or the name whole would fail on its size.
    const std::string longKey(600, 'k');
    // 1e400 is too large for a double and -1e-400 too close to zero, so both are refused as
    // numbers. 1e308 still fits a double; it gets through the parser and is refused later by the
    // range of its own field, hence the different message.
    const Case cases[] = {
        {"{\"profiles\": [", "not valid JSON"},
        {"{\"profiles\": []}", "\"profiles\" must be a list of 1 to 100 profiles"},
        {"{\"players\": [{\"name\": \"a\", \"skill\": 1}]}", "\"profiles\" must be a list"},
        {"{\"profiles\": [{\"skill\": 1}]}", "profile 1: \"name\" is missing"},
        {"{\"profiles\": [{\"name\": \"a b\", \"skill\": 1}]}", "\"name\" is \"a b\""},
        {"{\"profiles\": [{\"name\": \"a\"}]}", "profile \"a\": \"skill\" is missing"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1.5}]}",
         "profile \"a\": \"skill\" is 1.5; it must be from 0 to 1"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": \"high\"}]}", "\"skill\" must be a number"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"reactionSeconds\": -0.1}]}",
         "\"reactionSeconds\" is -0.1"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"tapsPerSecond\": 0}]}", "\"tapsPerSecond\" is 0"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"adChance\": 2}]}", "\"adChance\" is 2"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"shop\": \"sometimes\"}]}", "\"shop\" must be"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"shop\": \"saveUp\"}]}", "\"saveUp\" is missing"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"saveUp\": 10}]}", "\"saveUp\" is only for"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"skil\": 1}]}",
         "\"skil\" is not a field of a profile"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1}, {\"name\": \"a\", \"skill\": 1}]}", "used twice"},
        // Numbers nlohmann cannot hold, nesting without end, text that is not UTF-8: refused, never thrown.
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1e400}]}",
         "at profiles[0].skill: the number \"1e400\" is out of the range of a number"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": -1e-400}]}",
         "the number \"-1e-400\" is out of the range"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"saveUp\": "
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}]}",
         "at profiles[0].saveUp: nested deeper than 32 levels"},
        {"{\"profiles\": [{\"name\": \"a\", \"label\": \"\xff\", \"skill\": 1}]}", "ill-formed UTF-8 byte"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"tapsPerSecond\": 1e308}]}",
         "\"tapsPerSecond\" is 1e+308"},
        // A key or a text of any length is quoted by its start only (a finding of fuzz_sim_profiles).
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"" + longKey + "\": 1e400}]}",
         "at profiles[0].kkkkkkkkkk"},
        {"{\"profiles\": [{\"name\": \"a\", \"skill\": 1, \"" + longKey + "\": 1}]}",
         "profile \"a\": \"kkkkkkkkkk"},
        {"{\"profiles\": [{\"name\": \"" + longKey + "\", \"skill\": 1}]}",
         "profile 1: \"name\" is \"kkkkkkkkkk"},
        {"{\"profiles\": [{\"name\": \"a\", \"label\": \"" + std::string(300, 'l') + "\", \"skill\": 1}]}",
         "\"label\" is \"llllllllll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        // A fresh string for each case, so that a message left from the case before cannot satisfy
        // the checks.
        std::string error;
        EXPECT_FALSE(Sim::ParseProfiles(c.text, "players.json", error));
        // The line where the text has the place; a field that is not there has none.
        const bool placed = c.text.find("profiles") != std::string::npos;
        EXPECT_EQ(error.rfind(placed ? "players.json:1: " : "players.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_LT(error.size(), 300u) << "a message quotes the start of a value, never all of it";
    }
}

TEST(SimProfiles, AFaultNamesTheLineOfItsField) {
    const std::string text =
        "{\n  \"profiles\": [\n    {\"name\": \"a\", \"skill\": 1},\n    {\n      \"name\": \"b\",\n"
        "      \"skill\": 2\n    }\n  ]\n}\n";
    std::string error;
    EXPECT_FALSE(Sim::ParseProfiles(text, "players.json", error));
    EXPECT_EQ(error, "players.json:6: profile \"b\": \"skill\" is 2; it must be from 0 to 1");
    EXPECT_FALSE(Sim::ParseProfiles("{\"profiles\": [\n  {\"name\": \"a\", \"skill\": 1, \"x\": \n 1e999}]}",
                                    "players.json", error));
    EXPECT_EQ(error,
              "players.json:3: at profiles[0].x: the number \"1e999\" is out of the range of a number");
}

// Exit status 1 stands for input that is refused, unlike the 2 of a run whose results cannot be
// kept. The out folder must not even be created.
TEST(SimRun, BadInputIsRefusedBeforeAnyPlayAndWritesNothing) {
    TempFolder t("refused");
    Write(t.path / "good.json", kTwoProfiles);
    Write(t.path / "bad.json", R"({"profiles": [{"name": "a", "skill": 7}]})");
    // This folder exists but holds no data, so the case tests what is in the folder and not
    // whether the path is there.
    fs::create_directories(t.path / "empty-data");
    const std::string good = (t.path / "good.json").string();
    // The cases share this path and nothing removes it between them, so a folder made by one case
    // would fail the later ones as well.
    const std::string out = (t.path / "out").string();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // 18446744073709551615 is the largest 64-bit unsigned number and the text ending in 616 is one
    // past it. A sign, as in "+1/2" and "-1", or a leading space, as in " 5", would pass a lenient
    // conversion such as strtoull, so these cases hold the options to plain digits. The last case
    // leaves --profiles out altogether.
    const Case cases[] = {
        {{"--profiles", (t.path / "bad.json").string(), "--out", out},
         "bad.json:1: profile \"a\": \"skill\" is 7"},
        {{"--profiles", (t.path / "none.json").string(), "--out", out}, "none.json: cannot be read"},
        {{"--profiles", good, "--out", out, "--data", (t.path / "empty-data").string()}, "cannot be played"},
        {{"--profiles", good, "--out", out, "--shard", "3/2"}, "--shard \"3/2\" must be K/N"},
        {{"--profiles", good, "--out", out, "--shard", "0/2"}, "must be K/N"},
        {{"--profiles", good, "--out", out, "--shard", "one"}, "must be K/N"},
        {{"--profiles", good, "--out", out, "--shard", "1/2000000000"},
         "must be K/N with 1 <= K <= N <= 10000"},
        {{"--profiles", good, "--out", out, "--shard", "+1/2"}, "must be K/N"},
        {{"--profiles", good, "--out", out, "--seed", "-1"},
         "--seed \"-1\" must be a whole number from 0 to 18446744073709551615"},
        {{"--profiles", good, "--out", out, "--seed", "18446744073709551616"},
         "--seed \"18446744073709551616\" must be"},
        {{"--profiles", good, "--out", out, "--seed", "0x10"}, "--seed \"0x10\" must be"},
        {{"--profiles", good, "--out", out, "--seed", " 5"}, "must be a whole number"},
        {{"--profiles", good, "--out", out, "--careers", "0"}, "--careers"},
        {{"--profiles", good, "--out", out, "--threads", "-1"}, "--threads"},
        {{"--out", out}, "--profiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::string errors;
        EXPECT_EQ(Sim(c.args, &errors), 1);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Two profiles, two careers each, a few levels: the same files from one thread, from two, and from
// two shards merged; rows in the order of the profiles file, then career, then attempt.
TEST(SimRun, TheSameSeedGivesTheSameFilesWhateverTheThreadsAndShards) {
    TempFolder t("same");
    Write(t.path / "p.json", kTwoProfiles);
    // No --threads, --shard or --out here: these are what the runs differ in, and the seed is
    // fixed so that nothing else does.
    const std::vector<std::string> common{
        "--profiles", (t.path / "p.json").string(), "--careers", "2", "--max-levels", "2", "--seed", "5"};
    // Runs the program into a folder of its own below `t`. The extra options come after the common
    // ones, and a failed run is reported with what it said.
    auto run = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--out", (t.path / name).string()});
        args.insert(args.end(), more.begin(), more.end());
        std::string errors;
        EXPECT_EQ(Sim(args, &errors), 0) << errors;
    };
    run("one", {"--threads", "1"});
    run("two", {"--threads", "2"});
    // Each half uses another number of threads, so the merge also has to give the same files when
    // its parts were not made alike.
    run("part1", {"--threads", "2", "--shard", "1/2"});
    run("part2", {"--threads", "1", "--shard", "2/2"});
    std::string errors;
    // The parts are given in reverse, the second shard first. The merge must restore the order of
    // the rows itself, as the order of its arguments cannot be relied on.
    ASSERT_EQ(
        Sim({"merge", (t.path / "merged").string(), (t.path / "part2").string(), (t.path / "part1").string()},
            &errors),
        0)
        << errors;
    // meta.json is compared too, so it cannot record anything that differs between these runs,
    // such as the number of threads or the out folder.
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const std::string whole = Read(t.path / "one" / file);
        EXPECT_EQ(Read(t.path / "two" / file), whole);
        EXPECT_EQ(Read(t.path / "merged" / file), whole);
    }
    EXPECT_TRUE(fs::exists(t.path / "merged" / "index.html"));
    // If --shard were ignored, both parts would hold the same whole run. Different rows show that
    // the work was really divided.
    EXPECT_NE(Read(t.path / "part1" / "careers.csv"), Read(t.path / "part2" / "careers.csv"));

    // The order, and the JSON lines holding the same records as the CSV.
    std::istringstream csv(Read(t.path / "one" / "careers.csv"));
    std::istringstream jsonl(Read(t.path / "one" / "careers.jsonl"));
    std::string line, json;
    // The CSV has a header line and the JSON lines have none. Taking the header off first lets the
    // loop below read the two files in step, one record from each.
    std::getline(csv, line);
    EXPECT_EQ(line,
              "profile,career,seed,levels_won,attempts,coins_end,skins_owned,all_skins_level,all_skins_"
              "seconds,ads_seen,seconds");
    std::vector<std::string> order;
    // The loop ends with the shorter of the two files. A file that lacks records is still noticed,
    // because `order` must come to exactly four entries afterwards.
    while (std::getline(csv, line) && std::getline(jsonl, json)) {
        const auto record = nlohmann::json::parse(json);
        order.push_back(record.at("profile").get<std::string>() +
                        std::to_string(record.at("career").get<int>()));
        // The inner find gives the first comma and the outer one the second, so a row that starts
        // "sure,0,5" is cut to "sure,0" and compared with the profile and career of the JSON
        // record.
        EXPECT_EQ(
            line.substr(0, line.find(',', line.find(',') + 1)),
            record.at("profile").get<std::string>() + "," + std::to_string(record.at("career").get<int>()));
        // nlohmann stores a whole number without a sign as unsigned. A seed written as a text, a
        // fraction or a negative number would fail here.
        EXPECT_TRUE(record.at("seed").is_number_unsigned());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"sure0", "sure1", "shaky0", "shaky1"}));
}

TEST(SimMerge, PartsThatDoNotMakeOneRunAreRefused) {
    TempFolder t("merge");
    Write(t.path / "p.json", kTwoProfiles);
    // Plays one shard of a small run, two careers of one level for each profile, into the folder
    // `name`. Shard and seed are the parts that a merge has to match up.
    auto run = [&](const std::string& name, const std::string& shard, const std::string& seed) {
        std::string errors;
        EXPECT_EQ(Sim({"--profiles", (t.path / "p.json").string(), "--careers", "2", "--max-levels", "1",
                       "--seed", seed, "--shard", shard, "--threads", "2", "--out", (t.path / name).string()},
                      &errors),
                  0)
            << errors;
    };
    // a1 and a2 are the two halves of one run. b2 has the shard number that a1 needs but comes
    // from seed 2, so the shard numbers alone would not tell it from a2.
    run("a1", "1/2", "1");
    run("a2", "2/2", "1");
    run("b2", "2/2", "2");
    fs::copy(t.path / "a2", t.path / "torn");
    std::string torn = Read(t.path / "torn" / "attempts.csv");
    torn.insert(torn.find('\n') + 1, "sure,1,1\n");
    Write(t.path / "torn" / "attempts.csv", torn);
    struct Case {
        std::vector<std::string> parts;
        const char* says;
    };
    // The names are folders below `t`, turned into paths in the loop.
    const Case cases[] = {
        {{"a1", "a1"}, "shard 1/2 is given twice"},
        {{"a1"}, "the parts lack shard 2/2"},
        {{"a1", "b2"}, "of another run"},
        {{"a1", "torn"}, "attempts.csv:2: 3 fields; expected 18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args{"merge", (t.path / "out").string()};
        for (const auto& p : c.parts)
            args.push_back((t.path / p).string());
        std::string errors;
        EXPECT_EQ(Sim(args, &errors), 1);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        // The results file is what must not appear. The folder itself is not checked here, unlike
        // in the test of refused options.
        EXPECT_FALSE(fs::exists(t.path / "out" / "attempts.csv"));
    }
}

// The knobs of a profile reach the game: the shop policy spends coins through the shop, a claimed
// extra reward brings its advert and coins, a slow reaction costs hairs. In every career the coins
// in hand follow from the coins earned and the skins bought at the shipped price.
TEST(SimCareer, AProfilesKnobsShowInTheGamesOwnCounts) {
    using Shop = Ostrel::Autoplay::BotSettings::Shop;
    Sim::CareerSettings settings;
    // The careers are played on the shipped data, so a change of balance there can move the
    // figures that the checks below compare.
    settings.dataFolder = TRIMLINE_DATA_DIR;
    // Six levels: the first skin is a few levels of coins away.
    settings.maxLevels = 6;
    settings.maxAttempts = 24;
    // Sums over the attempts of one career, except `skins`, which is taken from the career's own
    // record at its end.
    struct Totals {
        int defeats = 0, earned = 0, skins = 0, ads = 0, shaved = 0, attempts = 0, extra = 0;
    };
    struct Case {
        const char* what;
        Sim::Profile profile;
        std::function<void(const Totals&, const Totals&)> check;  // this case against the plain one
    };
    // The knobs not set here keep the defaults of Sim::Profile. The checks on the base career
    // below confirm what the comparison needs of them: no shopping and no extra rewards.
    Sim::Profile plain;
    plain.name = "plain";
    plain.skill = 1.0f;
    plain.tapsPerSecond = 10.0f;
    // Works on a copy of `plain`, so each case differs from the base in the one habit it is about,
    // and `plain` stays as it is for the next case.
    auto with = [&](auto change) {
        Sim::Profile p = plain;
        change(p);
        return p;
    };
    // The base career uses the same career number, seed and settings as every case in the loop
    // below. What differs between the totals comes from the profile alone.
    const Totals base = [&] {
        Totals t;
        const auto r = Sim::PlayCareer(plain, 0, 3, settings);
        for (const auto& a : r.attempts) {
            t.defeats += a.won ? 0 : 1;
            t.earned += a.coinsEarned;
            t.ads += a.adsSeen;
            t.shaved += a.hairsShaved;
            t.extra += a.rewardExtra;
            ++t.attempts;
        }
        t.skins = r.career.skinsOwned;
        // EXPECT and not ASSERT: an ASSERT_ returns without a value, which does not compile in a
        // lambda that returns Totals.
        EXPECT_EQ(r.career.levelsWon, settings.maxLevels);
        EXPECT_EQ(t.defeats, 0);
        // A career starts with one skin in hand, so a player who buys nothing ends with 1 and not
        // 0.
        EXPECT_EQ(t.skins, 1) << "never shops";
        return t;
    }();
    const Case cases[] = {
        {"buys when affordable", with([](Sim::Profile& p) { p.shop = Shop::WhenAffordable; }),
         [](const Totals& t, const Totals&) { EXPECT_GT(t.skins, 1); }},
        {"saves up past what it earns", with([](Sim::Profile& p) {
             // The sum to save up is far beyond what six levels bring, so the policy is active but
             // never gets to buy.
             p.shop = Shop::SaveUp;
             p.saveUp = 1000000;
         }),
         [](const Totals& t, const Totals&) { EXPECT_EQ(t.skins, 1); }},
        {"claims every extra reward", with([](Sim::Profile& p) { p.adChance = 1.0f; }),
         [](const Totals& t, const Totals& b) {
             // The extra reward is part of `coinsEarned`, as the account in the loop below has no
             // separate term for it. If the base earned 100 coins, this career has to earn more
             // than 200.
             EXPECT_GT(t.earned, 2 * b.earned) << "the roulette multiplies the level's coins";
             EXPECT_GT(t.extra, b.earned) << "the claimed rewards are counted apart";
             EXPECT_EQ(b.extra, 0);
             EXPECT_GE(t.ads, 3) << "a rewarded advert for each victory";
         }},
        {"reacts late", with([](Sim::Profile& p) {
             p.reactionSeconds = 0.3f;
             p.reactionSpreadSeconds = 0.06f;
         }),
         [](const Totals& t, const Totals& b) {
             // Compares hairs per attempt by cross-multiplying, which avoids rounding. With 50
             // hairs in 8 attempts against 60 in 6, it compares 50 * 6 = 300 with 60 * 8 = 480.
             EXPECT_LT(t.shaved * b.attempts, b.shaved * t.attempts)
                 << "a slow player lets go early and passes over hairs";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Sim::PlayCareer(c.profile, 0, 3, settings);
        // With no attempts the loop below would check nothing and the account would seem to hold,
        // so an empty career ends the test.
        ASSERT_FALSE(r.attempts.empty());
        ASSERT_FALSE(r.stuck);
        Totals t;
        // The state before the first attempt: no coins and the one skin that every career starts
        // with. The account is carried forward from here, attempt by attempt.
        int coins = 0, skins = 1;
        const nlohmann::json common =
            nlohmann::json::parse(Read(fs::path(TRIMLINE_DATA_DIR) / "config" / "CommonData.json"));
        // The price is read from the shipped file, so a new price there does not break the test. A
        // missing "skinCostStep" counts as 0, which gives every skin the same price.
        const int price = common.at("skinCost").get<int>();
        const int step = common.value("skinCostStep", 0);
        for (const auto& a : r.attempts) {
            t.defeats += a.won ? 0 : 1;
            t.earned += a.coinsEarned;
            t.ads += a.adsSeen;
            t.shaved += a.hairsShaved;
            t.extra += a.rewardExtra;
            ++t.attempts;
            // Each skin bought costs the price plus the step for every skin owned before it.
            int spent = 0;
            // The starting skin was not bought, hence `owned - 1`. With a price of 500 and a step
            // of 100, going from 1 skin to 3 costs 500 + 600 = 1100. When no skin was bought the
            // loop does not run and nothing is spent.
            for (int owned = skins; owned < a.skinsOwned; ++owned) spent += price + step * (owned - 1);
            // Checked after every attempt and not just at the end, so two errors that cancel out
            // over the career would still show, and the message names the level.
            EXPECT_EQ(a.coinsTotal, coins + a.coinsEarned - spent) << "level " << a.level;
            // Both sides are truth values and must agree: a lost attempt names a sector from 0 to
            // sectorCount - 1, and a won one holds a number outside that range.
            EXPECT_EQ(a.defeatSector >= 0 && a.defeatSector < a.sectorCount, !a.won) << "level " << a.level;
            coins = a.coinsTotal;
            skins = a.skinsOwned;
        }
        t.skins = r.career.skinsOwned;
        // The totals are complete only now; the case's own check compares them with the base.
        c.check(t, base);
    }
}

// The folder for the results is made and written to before the first career: a run that could not
// keep its results stops at once with exit status 2. Each of these runs asks for four million careers,
// which would never end if the folder were only tried after them.
TEST(SimRun, AnOutFolderThatCannotTakeTheResultsIsRefusedBeforeAnyPlay) {
    TempFolder t("out");
    Write(t.path / "p.json", kTwoProfiles);
    // Its content is read again after each case, to show that a refused run did not replace or
    // change a file that was in the way.
    Write(t.path / "a-file", "not a folder\n");
    fs::create_directories(t.path / "read-only");
    ::chmod((t.path / "read-only").c_str(), 0555);
    const bool root = ::geteuid() == 0;  // root writes into a read-only folder all the same
    struct Case {
        const char* what;
        fs::path out;
        rlim_t maxFileBytes;  // RLIM_INFINITY: a disk with room
        const char* says;
    };
    // In the case with no room the folder itself can be made, so the refusal comes from the first
    // write to a file in it and names attempts.csv. The other cases fail on the folder.
    const Case cases[] = {
        {"a file in its place", t.path / "a-file", RLIM_INFINITY, "a-file: cannot be made"},
        {"below a file", t.path / "a-file" / "out", RLIM_INFINITY, "a-file/out: cannot be made"},
        {"a disk with no room", t.path / "full", 0, "full/attempts.csv: cannot be written: File too large"},
        {"a read-only folder", t.path / "read-only" / "out", RLIM_INFINITY, "read-only/out: cannot be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (root && std::string(c.what) == "a read-only folder")
            continue;
        const std::vector<std::string> args{"--profiles",   (t.path / "p.json").string(),
                                            "--careers",    "1000000",
                                            "--max-levels", "100000",
                                            "--out",        c.out.string()};
        std::string errors;
        // The case with a size limit needs the child process; the others run in this one. The
        // expected status is 2, for results that cannot be kept, and not the 1 of refused input.
        EXPECT_EQ(c.maxFileBytes == RLIM_INFINITY ? Sim(args, &errors)
                                                  : SimOnAFullDisk(args, c.maxFileBytes, &errors),
                  2);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(Read(t.path / "a-file"), "not a folder\n");
        // Of these cases only the disk with no room gets as far as a folder. For the others the
        // path is a file or does not exist, and there is nothing to look into.
        if (fs::is_directory(c.out)) {
            EXPECT_TRUE(fs::is_empty(c.out)) << "the new files are removed again";
        }
    }
    ::chmod((t.path / "read-only").c_str(), 0755);
}

// A disk that fills while the careers are played: the run ends with exit status 2 and the folder keeps
// the results of the run before, whole, with no new file left in it.
TEST(SimRun, ADiskThatFillsDuringTheRunLeavesTheResultsFromBefore) {
    TempFolder t("fills");
    Write(t.path / "p.json", kTwoProfiles);
    const std::string out = (t.path / "out").string();
    const std::vector<std::string> args{"--profiles",   (t.path / "p.json").string(),
                                        "--careers",    "2",
                                        "--max-levels", "2",
                                        "--threads",    "2",
                                        "--out",        out};
    std::string errors;
    // The first run has all the room it needs and must succeed, as its files are what the second
    // run is measured against.
    ASSERT_EQ(Sim(args, &errors), 0) << errors;
    const auto before = Contents(out);
    // Room for the headers, not for the careers' rows.
    std::vector<std::string> again = args;
    // Another seed gives other careers. With the same seed, files that were wrongly replaced could
    // hold the same bytes as before and the test would not notice.
    again.insert(again.end(), {"--seed", "9"});
    EXPECT_EQ(SimOnAFullDisk(again, 1000, &errors), 2);
    EXPECT_NE(errors.find("cannot be written: File too large; the folder keeps what it held before"),
              std::string::npos)
        << errors;
    // Compares names as well as bytes, so a half-written file left under another name fails the
    // test too.
    EXPECT_EQ(Contents(out), before);
}

// The data folder's path is only recorded: one that is not UTF-8 gives its run and its page, with U+FFFD
// for the stray bytes in meta.json.
TEST(SimRun, ADataPathThatIsNotUtf8IsRecordedWithReplacementCharacters) {
    TempFolder t("utf8");
    Write(t.path / "p.json", R"({"profiles": [{"name": "sure", "skill": 1, "tapsPerSecond": 10}]})");
    // The bytes FF and FE occur nowhere in valid UTF-8, so this name cannot be read as text, while
    // a Linux file system accepts it.
    const fs::path data = t.path / "data-\xff\xfe";
    // A link gives the real data a strange path without copying it. When the folder is removed at
    // the end, remove_all deletes the link and does not follow it into the data.
    fs::create_directory_symlink(TRIMLINE_DATA_DIR, data);
    const std::string out = (t.path / "out").string();
    std::string errors;
    ASSERT_EQ(Sim({"--profiles", (t.path / "p.json").string(), "--careers", "1", "--max-levels", "1",
                   "--data", data.string(), "--out", out},
                  &errors),
              0)
        << errors;
    // nlohmann refuses ill-formed UTF-8 when it parses, so the raw bytes of the path in meta.json
    // would already fail here.
    const auto meta = nlohmann::json::parse(Read(t.path / "out" / "meta.json"));
    // EF BF BD is U+FFFD in UTF-8. It is expected twice, once for each stray byte, and the rest of
    // the path unchanged.
    EXPECT_EQ(meta.at("data").get<std::string>(), (t.path / "data-\xef\xbf\xbd\xef\xbf\xbd").string());
    EXPECT_TRUE(fs::exists(t.path / "out" / "index.html"));
}

// Careers are handed on in order as they end, whatever the threads, and only a few are played ahead
// of the next to be handed on: a slow consumer does not make the run hold every career.
TEST(SimRun, CareersGoOutInOrderAndFewWaitInMemory) {
    // Calls Sim::Run directly, without the command line, because the test needs its own consumer
    // and the summary, which the files do not show.
    Sim::RunSettings run;
    run.profiles.resize(2);
    run.profiles[0].name = "sure";
    run.profiles[0].skill = 1.0f;
    run.profiles[1].name = "fast";
    run.profiles[1].skill = 1.0f;
    run.profiles[1].tapsPerSecond = 12.0f;
    // Twelve careers for each profile, numbered from 0. Shard 2 of 3 takes every third one
    // starting at 1, that is 1, 4, 7 and 10, which makes eight careers over the two profiles.
    run.careers = 12;
    run.threads = 2;
    run.shard = 2;
    run.shards = 3;
    run.career.dataFolder = TRIMLINE_DATA_DIR;
    run.career.maxLevels = 1;
    std::vector<std::string> order;
    Sim::RunSummary summary;
    ASSERT_TRUE(Sim::Run(
        run,
        [&](const Sim::CareerResult& career) {
            // The vector is changed without a lock, so this relies on Run calling its consumer for
            // one career at a time.
            order.push_back(career.career.profile + std::to_string(career.career.career));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));  // slower than the players
            return true;
        },
        summary));
    EXPECT_EQ(order, (std::vector<std::string>{"sure1", "sure4", "sure7", "sure10", "fast1", "fast4", "fast7",
                                               "fast10"}));
    EXPECT_EQ(summary.careers, 8u);
    // A career has at least one attempt, so eight careers make eight plays or more.
    EXPECT_GE(summary.plays, 8);
    EXPECT_LE(summary.mostWaiting, 8u) << "four careers a thread at most";

    // A consumer that gives up stops the run.
    order.clear();
    // The same settings again. The consumer returns true for the first two careers and false at
    // the third, and Run reports the stop by returning false.
    EXPECT_FALSE(Sim::Run(
        run,
        [&](const Sim::CareerResult& career) {
            order.push_back(career.career.profile);
            return order.size() < 3;
        },
        summary));
    // Exactly three: once the consumer has refused, it must not be called again, even for careers
    // that were already played.
    EXPECT_EQ(order.size(), 3u);
}

}  // namespace
