/*
 * Checks the text form of a replay and the folders around it. A sample replay goes through
 * ReplayText and ParseReplay and must come back equal; then a table of spoiled texts, many built
 * from that same good text, must be refused with a message that says what is wrong. The other
 * tests deal with the file system: a path that cannot be read, a digest over a data folder, and
 * the clearing of old runs. Those that write files share a fixture, which gives them a temporary
 * path and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/replay/ReplayFile.hpp"
#include "app/replay/ReplaySession.hpp"

namespace fs = std::filesystem;

namespace {

// Fills a replay with values that are easy to lose on the way through text. Its counts have to
// agree, because the parser checks them: the checkpoints point to frames 1 and 2, and the ending
// says 2 frames, as many as are listed.
Replay::ReplayData Sample() {
    Replay::ReplayData r;
    r.header.gameVersion = "0.1.0";
    r.header.dataDigest = "00112233445566ff";
    // The largest 64-bit value. Passed through a double it would be rounded up to 2^64, so it
    // comes back only if it is handled as a whole number.
    r.header.seed = 18446744073709551615ull;
    r.header.source = "window";
    r.header.startScene = 1;
    r.header.screen = {540, 960};
    r.header.dpi = 96.5f;
    r.header.language = "pt-BR";
    r.header.ads = "fill=0.5";
    r.header.adsThreaded = true;
    // The save is JSON itself, with an escaped quote and a line break; both must be escaped again
    // for the header to stay on one line.
    r.header.save = "{\"States\": {\"quote\": \"\\\"\"}}\n";
    r.header.preferences = "{\"PrivacyPolicyAccepted\": 1}\n";
    Replay::Frame first;
    first.realSeconds = 0.0;
    first.events = {{Engine::InputEvent::Kind::PointerDown, {270.25f, 480.125f}},
                    {Engine::InputEvent::Kind::Back, {}}};
    first.digest = 0x0123456789abcdefull;
    Replay::Frame second;
    // More digits than a float can hold, so the step comes back equal only if it is written with a
    // double's full precision.
    second.realSeconds = 0.016712345678901234;
    second.deliveries = {3, Replay::kPlayerClose, 4};
    second.analytics = "Available";
    second.screen = glm::ivec2{800, 600};
    second.digest = 42;
    r.frames = {first, second};
    r.checkpoints = {{1, 1, 0, 7}, {2, 2, 35, 8}};
    r.ending = Replay::Ending{2, 2, 35, std::string("{\"States\": {}}\n")};
    return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay::ReplayData r = Sample();
    const std::string text = Replay::ReplayText(r);
    std::string error;
    const auto read = Replay::ParseReplay(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->header, r.header);
    EXPECT_EQ(read->frames, r.frames);
    EXPECT_EQ(read->checkpoints, r.checkpoints);
    EXPECT_EQ(read->ending, r.ending);
    // Writing the parsed replay again must give the same text, which also catches a difference
    // that the comparisons above would not see.
    EXPECT_EQ(Replay::ReplayText(*read), text);
}

// Every line of a good file, one at a time made bad: each is refused with its line and what is wrong.
TEST(ReplayFile, ABadTruncatedOrHostileFileIsRefusedWithTheLineAndWhatIsWrong) {
    const std::string good = Replay::ReplayText(Sample());
    const std::string header = good.substr(0, good.find('\n') + 1);
    const std::string frame = "{\"dt\":0.0,\"d\":\"0000000000000000\"}\n";
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "the file is empty"},
        {"cut off", good.substr(0, good.size() - 5), "the line has no end (the file was cut off)"},
        {"not JSON", "\x89PNG\r\n", "line 1: the line is not a JSON object"},
        {"no header", frame, "line 1: the first line is not a replay's header"},
        {"another format", "{\"trimline-replay\":2}\n", "line 1: the replay format is 2; this build reads format 1"},
        {"header field missing", "{\"trimline-replay\":1}\n", "line 1: \"version\" is missing"},
        {"unknown field", header + "{\"dt\":0,\"d\":\"0000000000000000\",\"x\":1}\n",
         "line 2: \"x\" is not a field of this line"},
        {"negative step", header + "{\"dt\":-1,\"d\":\"0000000000000000\"}\n",
         "line 2: \"dt\" is not a number from 0.0 to 2678400.0"},
        {"step as text", header + "{\"dt\":\"1\",\"d\":\"0000000000000000\"}\n", "line 2: \"dt\" is not a number"},
        {"bad digest", header + "{\"dt\":0,\"d\":\"zz\"}\n", "line 2: \"d\" is not 16 hex digits"},
        {"unknown event", header + "{\"dt\":0,\"in\":[[\"jump\",1,2]],\"d\":\"0000000000000000\"}\n",
         "line 2: an event of \"in\" has the kind \"jump\""},
        {"event far off", header + "{\"dt\":0,\"in\":[[\"down\",1e30,2]],\"d\":\"0000000000000000\"}\n",
         "line 2: \"in\" is not a number from"},
        {"negative ticket", header + "{\"dt\":0,\"ads\":[-3],\"d\":\"0000000000000000\"}\n",
         "line 2: \"ads\" is not a whole number from 0"},
        {"screen of zero", header + "{\"dt\":0,\"screen\":[0,5],\"d\":\"0000000000000000\"}\n",
         "line 2: \"screen\" is not a whole number from 1 to 16384"},
        {"level before any frame", header + "{\"level\":{\"frame\":1,\"level\":1,\"coins\":0,\"d\":\"0000000000000000\"}}\n",
         "line 2: the level's \"frame\" 1 is not a frame read so far"},
        {"end with the wrong count", header + frame + "{\"end\":{\"frames\":5,\"level\":1,\"coins\":0}}\n",
         "line 3: the end says 5 frames; the file has 1"},
        {"line after the end", header + frame + "{\"end\":{\"frames\":1,\"level\":1,\"coins\":0}}\n" + frame,
         "line 4: a line follows the end line"},
        {"deep nesting", header + "{\"dt\":0,\"in\":" + std::string(100000, '[') + "\n",
         "line 2: the line nests deeper than 6 levels"},
        {"too many events", header + "{\"dt\":0,\"in\":[" + [] {
             // Joins 300 events with commas, none before the first. Each event is good in itself,
             // so only their number, above 256, can be refused.
             std::string s;
             for (int i = 0; i < 300; ++i)
                 s += std::string(i ? "," : "") + "[\"back\"]";
             return s;
         }() + "],\"d\":\"0000000000000000\"}\n",
         "line 2: \"in\" has more than 256 events"},
        {"larger than the bound", std::string(Replay::kMaxFileBytes + 1, ' '), "the file is larger than 16 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Replay::ParseReplay(c.text, error));
        // Part of the message is enough, so a case may leave out the tail, such as the bounds
        // after "is not a number from".
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ReplayFile, AFileThatCannotBeReadIsNamed) {
    std::string error;
    EXPECT_FALSE(Replay::ReadReplay("/nonexistent/run.replay", error));
    // A reverse search from position 0 can match only at the start, so the message must begin with
    // the path.
    EXPECT_EQ(error.rfind("/nonexistent/run.replay: ", 0), 0u) << error;
}

class ReplayFolder : public ::testing::Test {
protected:
    // Clears what an earlier process with the same id may have left. The folder is not created
    // here; each test makes what it needs.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("trimline-replay-folder-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// The data's digest follows every byte and every name of the data folder.
TEST_F(ReplayFolder, TheDataDigestChangesWithAByteOrAName) {
    fs::create_directories(folder / "levels");
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before the digest reads it.
    std::ofstream(folder / "levels" / "a.json") << "{\"speed\": 1}";
    std::ofstream(folder / "b.json") << "{}";
    const std::string first = Replay::DataDigest(folder.string());
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(Replay::DataDigest(folder.string()), first);
    // Path and length stay the same and one digit differs, so a digest of names and sizes alone
    // would fail here.
    std::ofstream(folder / "levels" / "a.json") << "{\"speed\": 2}";
    const std::string second = Replay::DataDigest(folder.string());
    EXPECT_NE(second, first);
    // Now the bytes stay the same and only a name changes.
    fs::rename(folder / "b.json", folder / "c.json");
    EXPECT_NE(Replay::DataDigest(folder.string()), second);
    std::string error;
    // A missing folder gives an empty digest and a reason, not the digest of an empty folder.
    EXPECT_EQ(Replay::DataDigest((folder / "missing").string(), &error), "");
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// A new run's replay leaves the newest runs before it, so that with it at most kKeptRuns stay.
TEST_F(ReplayFolder, ANewRunRemovesTheOldestReplaysBeyondTheLastFew) {
    std::string error;
    ASSERT_TRUE(Replay::NewReplayFile(folder, error)) << error;  // makes the folders
    const fs::path replays = Replay::ReplayFolder(folder);
    // Eight old runs, numbered 0 to 7, whose names sort by age. The next call must remove 0 to 3
    // and keep 4 to 7, which leaves room for the new run.
    for (int i = 0; i < 8; ++i)
        std::ofstream(replays / ("run-2026010" + std::to_string(i) + "-000000-000.replay")) << "x";
    // Not named like a run, so the clearing must leave it alone.
    std::ofstream(replays / "notes.txt") << "kept";
    const auto next = Replay::NewReplayFile(folder, error);
    ASSERT_TRUE(next) << error;
    EXPECT_EQ(next->parent_path(), replays);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(replays))
        left.push_back(e.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before they are compared.
    // Neither path returned by NewReplayFile is in the expected list: the call gives a name but
    // leaves no file.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "run-20260104-000000-000.replay",
                                              "run-20260105-000000-000.replay", "run-20260106-000000-000.replay",
                                              "run-20260107-000000-000.replay"}));
    // "notes.txt" sorts before "run-", so the last entry is the newest old run.
    EXPECT_GT(next->filename().string(), left.back()) << "the new name sorts after the older runs";
    // The mask drops the special mode bits; what remains must be full access for the owner and
    // none for others.
    EXPECT_EQ(fs::status(replays).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
