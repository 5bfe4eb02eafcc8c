// The tuning loop: knobs refused with the file and field named, data files patched in place, a search
// that gives the same answer when run again and when its careers are split over shards, and compare.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/Options.hpp"
#include "tools/sim/Tune.hpp"

namespace fs = std::filesystem;

namespace {

// A folder for one test, removed when the object goes, also after a failed ASSERT_. The process id
// in the name keeps test programs running side by side out of each other's files.
struct Scratch {
    fs::path path;
    explicit Scratch(const std::string& name)
        : path(fs::temp_directory_path() / ("trimline-tune-" + name + "-" + std::to_string(::getpid()))) {
        // Clears what a killed process with the same id may have left, since old results could
        // otherwise be taken for those of this run.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
};

// A missing file reads as a text with its own path, so comparing it with a file from another
// folder fails and shows the path, instead of two missing files passing as equal.
std::string Read(const fs::path& file) {
    return Engine::ReadFile(file).value_or("<missing " + file.string() + ">");
}

void Write(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // code under test opens it.
    std::ofstream(file, std::ios::binary) << text;
}

TEST(TuneKnobs, ABadFileIsRefusedNamingTheFileTheKnobAndTheField) {
    struct Case {
        std::string text;
        std::string error;
    };
    // A valid "file" entry shared by the cases whose error lies elsewhere, so that the message can
    // only be about the field under test.
    const std::string file = R"("file": "config/CommonData.json")";
    // "../x.json" would lead out of the data folder, and a knob may only name files below it. The
    // case with -1 is refused because of its "scale": the value would multiply the shipped number
    // and not replace it.
    for (const Case& c : {
             Case{"{}", "knobs.json: \"knobs\" must be a list of 1 to 50 knobs"},
             Case{"{\"knobs\": [{\"name\": \"a\", " + file + ", \"field\": \"skinCost\", \"values\": []}]}",
                  "knob \"a\" (field \"values\"): \"values\" must be a list of 1 to 50 numbers"},
             Case{"{\"knobs\": [{\"name\": \"a\", \"file\": \"../x.json\", \"field\": \"f\", \"values\": [1]}]}",
                  "knob \"a\" (field \"file\"): \"file\" must be a .json file below the data folder"},
             Case{"{\"knobs\": [{\"name\": \"a\", " + file + ", \"values\": [1]}]}",
                  "knob \"a\" (field \"field\"): a knob takes \"field\" or \"fields\""},
             Case{"{\"knobs\": [{\"name\": \"a\", " + file + ", \"field\": \"f\", \"values\": [1], \"step\": 2}]}",
                  "knob \"a\" (field \"step\"): \"step\" is not a field of a knob"},
             Case{"{\"knobs\": [{\"name\": \"a\", " + file + ", \"field\": \"f\", \"scale\": true, \"values\": [-1]}]}",
                  "a scale must not be negative"},
             Case{"{\"knobs\": [{\"name\": \"a\", " + file + ", \"field\": \"f\", \"values\": [\"x\"]}]}",
                  "\"values\" holds \"x\""},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Sim::ParseKnobs(c.text, "knobs.json", error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Position 0 makes rfind test the start of the message alone: the file's name has to come
        // first.
        EXPECT_EQ(error.rfind("knobs.json", 0), 0u) << error;
    }
    std::string error;
    // The shipped file has to be accepted. Without this, a parser that refused everything would
    // pass the cases above.
    EXPECT_TRUE(Sim::LoadKnobs(std::string(TRIMLINE_DATA_DIR) + "/sim/knobs.json", error)) << error;
}

// A knob changes the numbers it names and not one other byte: the data files keep their layout.
TEST(TuneKnobs, PatchedFilesChangeOnlyTheNumbersTheKnobsName) {
    std::string error;
    // A path goes down by key; "6-24" is a range of entries counted from 1 with both ends
    // included, and "*" stands for every entry. With "scale" the value multiplies the number that
    // is there, and otherwise it takes its place.
    const auto knobs = Sim::ParseKnobs(R"({"knobs": [
        {"name": "acne", "file": "levels/Levels.json", "field": "levels/6-24/RoadSectors/*/AcneCount", "scale": true, "values": [0.5]},
        {"name": "grace", "file": "config/CommonData.json", "field": "hitGraceSeconds", "values": [0.25]},
        {"name": "price", "file": "config/CommonData.json", "field": "skinCost", "values": [750]}
    ]})",
                                       "knobs.json", error);
    ASSERT_TRUE(knobs) << error;
    std::vector<Sim::PatchedFile> files;
    // One entry for each knob, in the order of the knobs: an index into that knob's values, or -1
    // to leave the shipped number alone. Here the first two are set and the price is not.
    ASSERT_TRUE(Sim::PatchData(TRIMLINE_DATA_DIR, *knobs, {0, 0, -1}, files, error)) << error;
    // Three knobs but two files. The levels file comes first, as its knob does, although "config"
    // would sort before "levels".
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].file, "levels/Levels.json");
    const nlohmann::json before = nlohmann::json::parse(files[0].before);
    const nlohmann::json after = nlohmann::json::parse(files[0].after);
    for (std::size_t l = 0; l < before["levels"].size(); ++l) {
        for (std::size_t s = 0; s < before["levels"][l]["RoadSectors"].size(); ++s) {
            nlohmann::json a = before["levels"][l]["RoadSectors"][s];
            const nlohmann::json& b = after["levels"][l]["RoadSectors"][s];
            const int acne = a["AcneCount"].get<int>();
            // `l` counts from 0, so the sixth level, the first that the knob reaches, has l = 5. A
            // scaled count is rounded to the nearest whole number with halves going up: 5 * 0.5 =
            // 2.5 becomes 3.
            EXPECT_EQ(b["AcneCount"].get<int>(), l >= 5 ? static_cast<int>(std::llround(acne * 0.5)) : acne);
            // Copying the one field that may differ lets the next check compare the whole sector,
            // so a change to any other field of it would show.
            a["AcneCount"] = b["AcneCount"];
            EXPECT_EQ(a, b) << "level " << l + 1 << " sector " << s + 1;
        }
    }
    // Line for line the same file, the changed numbers apart.
    EXPECT_EQ(std::count(files[0].before.begin(), files[0].before.end(), '\n'),
              std::count(files[0].after.begin(), files[0].after.end(), '\n'));
    EXPECT_NE(files[1].after.find("\"hitGraceSeconds\": 0.25"), std::string::npos) << files[1].after;
    const nlohmann::json common = nlohmann::json::parse(files[1].before);
    // The knob offers 750, but its assignment is -1, so the price must still be the one in the
    // file before the patch.
    EXPECT_NE(files[1].after.find("\"skinCost\": " + std::to_string(common.at("skinCost").get<int>())),
              std::string::npos)
        << "a knob left as shipped";
    const std::string diff = Sim::DiffOf(files);
    // The paths begin with a/ and b/ and go on from the folder above `data`, the form that git
    // apply and patch -p1 take from there.
    EXPECT_NE(diff.find("--- a/data/config/CommonData.json\n+++ b/data/config/CommonData.json\n"), std::string::npos);
    EXPECT_NE(diff.find("\n-  \"hitGraceSeconds\": " + common.at("hitGraceSeconds").dump() +
                        "\n+  \"hitGraceSeconds\": 0.25\n"),
              std::string::npos)
        << diff;

    // A field that is not in the file is named with the file and the knob.
    const auto wrong = Sim::ParseKnobs(
        R"({"knobs": [{"name": "w", "file": "levels/Levels.json", "field": "levels/20-30/RoadSectors/*/AcneCount", "values": [1]}]})",
        "knobs.json", error);
    // The knob itself is well formed, so parsing accepts it. That "20-30" goes past the 24 levels
    // can only be seen with the data at hand, in PatchData.
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(Sim::PatchData(TRIMLINE_DATA_DIR, *wrong, {0}, files, error));
    EXPECT_NE(error.find("Levels.json: knob \"w\": \"20-30\" reaches past the list's 24 entries"), std::string::npos)
        << error;
}

// A tiny search: one quick profile, two levels, one knob. The same settings give the same search and
// proposal again, and so do two shards of the careers run side by side on one shared folder.
// Every value of every shipped knob reaches numbers of the shipped data and changes the file it names,
// so an edit of a data file that moves a field a knob names fails here, not in a designer's tuning run.
TEST(TuneKnobs, EveryShippedKnobSetsTheShippedData) {
    const fs::path data = TRIMLINE_DATA_DIR;
    std::string error;
    const auto knobs = Sim::LoadKnobs(data / "sim" / "knobs.json", error);
    ASSERT_TRUE(knobs) << error;
    for (std::size_t k = 0; k < knobs->size(); ++k)
        for (std::size_t v = 0; v < (*knobs)[k].values.size(); ++v) {
            SCOPED_TRACE((*knobs)[k].name + " value " + std::to_string(v));
            // Starts with every knob at -1 and then sets a single one, so a failure is due to the
            // knob and the value named in the trace and not to a combination.
            Sim::Assignment assignment(knobs->size(), -1);
            assignment[k] = static_cast<int>(v);
            std::vector<Sim::PatchedFile> files;
            ASSERT_TRUE(Sim::PatchData(data, *knobs, assignment, files, error)) << error;
            // PatchData can succeed and still return no file; the list has to show that the value
            // reached one.
            EXPECT_FALSE(files.empty());
        }
}

TEST(Tune, TheSameSettingsGiveTheSameAnswerWholeOrInShards) {
    Scratch scratch("search");
    Write(scratch.path / "profiles.json",
          R"({"profiles": [{"name": "sure", "skill": 1, "tapsPerSecond": 10, "shop": "whenAffordable"}]})");
    // The limit is set so low that the shipped data misses it. The search then has something to
    // improve, and its result can be told from the starting point.
    Write(scratch.path / "targets.json", R"({"targets": [
        {"name": "coins", "figure": "coinsEndInSkins", "profile": "sure", "max": 0.001}]})");
    // One value that misses the target and one that meets it. With the shipped data as candidate
    // 000 this makes three candidates, and the right answer is known beforehand: 002.
    Write(scratch.path / "knobs.json", R"({"knobs": [
        {"name": "exchangeRate", "file": "config/ComboConfig.json", "field": "exchangeRate", "values": [5, 1000000]}]})");
    Sim::TuneSettings s;
    s.data = TRIMLINE_DATA_DIR;
    s.profiles = scratch.path / "profiles.json";
    s.targets = scratch.path / "targets.json";
    s.knobs = scratch.path / "knobs.json";
    s.careers = 2;
    s.maxLevels = 2;
    s.rounds = 1;
    s.threads = 2;
    const auto run = [&](const fs::path& out, Sim::Shard shard = {1, 1}) {
        // Each call changes its own copy, so the two threads below read `s` without writing to it
        // and need no lock.
        Sim::TuneSettings one = s;
        one.out = out;
        one.shard = shard;
        // A shard depends on results that the other one writes to the shared folder. The wait is
        // long enough for a slow machine.
        one.shardWaitSeconds = 600;
        return Sim::Tune(one);
    };
    // One capture spans all the runs, because googletest allows just one at a time and the two
    // threads below write to the same stderr.
    testing::internal::CaptureStderr();
    ASSERT_EQ(run(scratch.path / "a"), 0);
    ASSERT_EQ(run(scratch.path / "b"), 0);
    int first = -1;
    int second = -1;
    // The shards have to run at the same time: one after the other, the first would wait for
    // results that nobody is producing yet. Each thread writes its own status variable, which is
    // read only after the join.
    std::thread k1([&] { first = run(scratch.path / "c", {1, 2}); });
    std::thread k2([&] { second = run(scratch.path / "c", {2, 2}); });
    k1.join();
    k2.join();
    const std::string said = testing::internal::GetCapturedStderr();
    // The statuses are checked after both joins. Leaving the test with a thread not yet joined
    // would end the whole program through std::terminate.
    ASSERT_EQ(first, 0) << said;
    ASSERT_EQ(second, 0) << said;

    // The search of the first run is checked in detail; the other two then only have to equal it
    // byte for byte.
    const std::string search = Read(scratch.path / "a" / "search.txt");
    EXPECT_NE(search.find("000  the data as shipped: 0 of 1 targets met"), std::string::npos) << search;
    EXPECT_NE(search.find("001  exchangeRate=5: 0 of 1 targets met"), std::string::npos) << search;
    EXPECT_NE(search.find("002  exchangeRate=1000000: 1 of 1 targets met"), std::string::npos) << search;
    EXPECT_NE(search.find("best: candidate 002"), std::string::npos) << search;
    EXPECT_EQ(Read(scratch.path / "b" / "search.txt"), search);
    EXPECT_EQ(Read(scratch.path / "c" / "search.txt"), search);
    // The comparison covers the proposal and the careers played with it, so the shards must agree
    // on more than the choice of a candidate.
    for (const char* file : {"proposed.diff", "chosen.json", "after/careers.csv", "after/attempts.csv"}) {
        EXPECT_EQ(Read(scratch.path / "b" / file), Read(scratch.path / "a" / file)) << file;
        EXPECT_EQ(Read(scratch.path / "c" / file), Read(scratch.path / "a" / file)) << file;
    }
    const std::string diff = Read(scratch.path / "a" / "proposed.diff");
    // The old value is left out of the expected text, so a change of the shipped exchange rate
    // does not break the test. The new line is given with its comma, which shows that the rest of
    // the line was kept.
    EXPECT_NE(diff.find("\n-  \"exchangeRate\": "), std::string::npos) << diff;
    EXPECT_NE(diff.find("\n+  \"exchangeRate\": 1000000,\n"), std::string::npos) << diff;
    EXPECT_TRUE(fs::exists(scratch.path / "a" / "proposed" / "config" / "ComboConfig.json"));
    // The proposal holds the files that it changes and not a copy of the whole data folder.
    EXPECT_FALSE(fs::exists(scratch.path / "a" / "proposed" / "config" / "CommonData.json"));
    const std::string page = Read(scratch.path / "a" / "index.html");
    EXPECT_NE(page.find("Trimline balancing: before and after"), std::string::npos);
    EXPECT_NE(page.find("data-targets-met-before=\"0\" data-targets-met=\"1\""), std::string::npos);
    EXPECT_NE(page.find("data-run=\"before\""), std::string::npos);
    EXPECT_NE(page.find("data-run=\"after\""), std::string::npos);
    EXPECT_NE(Read(scratch.path / "a" / "before" / "index.html").find("<h2>Targets</h2>"), std::string::npos);
}

TEST(Tune, ATargetOfAProfileThatIsNotPlayedIsRefusedBeforeAnyPlay) {
    Scratch scratch("refused");
    Write(scratch.path / "profiles.json", R"({"profiles": [{"name": "sure", "skill": 1}]})");
    // Each file is valid by itself. The mistake shows only when the targets are held against the
    // profiles: "casual" is not in the profiles file of this run.
    Write(scratch.path / "targets.json",
          R"({"targets": [{"name": "a", "figure": "adsPerMinute", "profile": "casual", "max": 2}]})");
    Sim::TuneSettings s;
    s.data = TRIMLINE_DATA_DIR;
    s.profiles = scratch.path / "profiles.json";
    s.targets = scratch.path / "targets.json";
    s.knobs = std::string(TRIMLINE_DATA_DIR) + "/sim/knobs.json";
    s.out = scratch.path / "out";
    testing::internal::CaptureStderr();
    // Status 1, as for other refused input. The knobs are the shipped ones, so the target is what
    // is left to be refused.
    EXPECT_EQ(Sim::Tune(s), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("target \"a\" (field \"profile\"): no profile \"casual\""), std::string::npos) << said;
    // No folder of candidates means that the refusal came before any candidate was played.
    EXPECT_FALSE(fs::exists(s.out / "candidates"));
}

}  // namespace
