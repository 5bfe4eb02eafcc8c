#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "HostileEntries.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "game/GameSetup.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/foundation/StateManager.hpp"
#include "game/foundation/StateTypes.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;
using namespace Ostrel::SaveServices;

// Owners and records of the shapes the game uses: an integer, booleans, a list.
namespace SaveProbes {

struct CounterState : IState {
    int Count = 1;
    void DescribeFields(Engine::FieldVisitor& f) override { f("Count", Count); }
};
struct SwitchesState : IState {
    bool Sound = false;
    bool Vibration = false;
    std::vector<int> Owned{4};
    void DescribeFields(Engine::FieldVisitor& f) override {
        f("Vibration", Vibration);
        f("Sound", Sound);
        f("Owned", Owned);
    }
};

struct CounterOwner : StateManager<CounterState> {
    int Value() const { return State->Count; }
    CounterState* Record() { return State.get(); }
    void Set(int v) {
        State->Count = v;
        Save();
    }
    void CreateNewState() override {
        State = std::make_shared<CounterState>();
        State->Count = 1;
    }
};

namespace Settings {
struct SwitchesOwner : StateManager<SwitchesState> {
    const SwitchesState& Get() const { return *State; }
    void CreateNewState() override {
        State = std::make_shared<SwitchesState>();
        State->Sound = State->Vibration = true;
    }
};
}  // namespace Settings

}  // namespace SaveProbes

// The counter's owner and record after a move into a namespace and a rename.
namespace Ostrel::Moved::Deeper {
struct TallyState : IState {
    int Count = 1;
    void DescribeFields(Engine::FieldVisitor& f) override { f("Count", Count); }
};
struct TallyKeeper : StateManager<TallyState> {
    int Value() const { return State->Count; }
    void CreateNewState() override { State = std::make_shared<TallyState>(); }
};
// An owner that nobody put in the save table.
struct Unlisted : StateManager<TallyState> {
    void CreateNewState() override { State = std::make_shared<TallyState>(); }
};
}  // namespace Ostrel::Moved::Deeper

namespace {

using SaveProbes::CounterOwner;
using SaveProbes::Settings::SwitchesOwner;

const char* kFresh = R"({
  "States": {
    "SaveProbes.CounterOwner": {
      "$type": "SaveProbes.CounterState, Trimline",
      "Count": 1
    },
    "SaveProbes.Settings.SwitchesOwner": {
      "$type": "SaveProbes.SwitchesState, Trimline",
      "Vibration": true,
      "Sound": true,
      "Owned": [
        4
      ]
    }
  }
})";

struct SaveWorld {
    fs::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    StateProvider* provider = nullptr;
    CounterOwner* counter = nullptr;
    SwitchesOwner* switches = nullptr;

    explicit SaveWorld(const std::string& name, bool fresh = true) {
        folder = fs::temp_directory_path() / ("trimline-save-" + name + "-" + std::to_string(::getpid()));
        if (fresh) fs::remove_all(folder);
        StateTypes::Register<CounterOwner, SaveProbes::CounterState>("SaveProbes.CounterOwner",
                                                                     "SaveProbes.CounterState");
        StateTypes::Register<SwitchesOwner, SaveProbes::SwitchesState>("SaveProbes.Settings.SwitchesOwner",
                                                                       "SaveProbes.SwitchesState");
    }
    // The game scene's start: the registry, then the owners in order.
    void Start() {
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{"data", folder, 1});
        runtime->AddSceneToBuild("Game", [this](Engine::Runtime& rt, Engine::Scene&) {
            auto& o = rt.CreateObject("Services");
            provider = &o.AddComponent<StateProvider>();
            counter = &o.AddComponent<CounterOwner>();
            switches = &o.AddComponent<SwitchesOwner>();
        });
        runtime->LoadScene(0);
    }
    fs::path File() const { return folder / "SavesJson.json"; }
    std::string Text() const { return Engine::ReadFile(File()).value_or("<missing>"); }
    void Write(const std::string& text) const {
        fs::create_directories(folder);
        std::ofstream(File(), std::ios::binary) << text;
    }
    int AsideCount() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            n += e.path().filename().string().find(".unreadable-") != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST(Save, FreshInstallWritesEveryNewRecordInOwnerOrder) {
    SaveWorld w("fresh");
    w.Start();
    EXPECT_EQ(w.Text(), kFresh);
    EXPECT_EQ(w.counter->Value(), 1);
}

TEST(Save, LoadAndSaveGiveTheSameBytes) {
    SaveWorld w("roundtrip");
    w.Write(kFresh);
    w.Start();
    EXPECT_EQ(w.Text(), kFresh);
}

TEST(Save, MissingRecordsAndNullMembersTakeTheirDefaults) {
    SaveWorld w("partial");
    // Only the counter is stored; the switches' list is null, one of its flags missing.
    w.Write(R"({"States": {"SaveProbes.Settings.SwitchesOwner": {"$type": "SaveProbes.SwitchesState, Trimline",
              "Sound": true, "Owned": null}, "SaveProbes.CounterOwner": {"$type": "SaveProbes.CounterState, Trimline", "Count": 7}}})");
    w.Start();
    EXPECT_EQ(w.counter->Value(), 7);
    EXPECT_TRUE(w.switches->Get().Sound);
    EXPECT_FALSE(w.switches->Get().Vibration);  // the empty record's value, not the new record's
    EXPECT_EQ(w.switches->Get().Owned, std::vector<int>{4});
    // The file's order is kept.
    EXPECT_LT(w.Text().find("SwitchesOwner"), w.Text().find("CounterOwner"));
}

TEST(Save, AnOwnerWhoseKeyHoldsNullMakesItsNewRecord) {
    SaveWorld w("nullrecord");
    w.Write(R"({"States": {"SaveProbes.CounterOwner": null}})");
    w.Start();
    EXPECT_EQ(w.counter->Value(), 1);
    EXPECT_NE(w.Text().find("\"Count\": 1"), std::string::npos);
}

TEST(Save, RecordsOfUnknownClassesAreKeptAsTheyWere) {
    SaveWorld w("unknown");
    w.Write(R"({"States": {"Future.Owner": {"$type": "Future.State, Trimline", "Stars": [1, 2]}}})");
    w.Start();
    EXPECT_NE(w.Text().find("\"Future.Owner\": {\n      \"$type\": \"Future.State, Trimline\",\n      \"Stars\": ["),
              std::string::npos)
        << w.Text();
}

TEST(Save, TheTableNotTheClassNameDecidesTheKey) {
    SaveWorld w("moved");
    std::string stored = kFresh;
    stored.replace(stored.find("\"Count\": 1"), 10, "\"Count\": 7");
    w.Write(stored);
    using Ostrel::Moved::Deeper::TallyKeeper;
    StateTypes::Register<TallyKeeper, Ostrel::Moved::Deeper::TallyState>("SaveProbes.CounterOwner",
                                                                         "SaveProbes.CounterState");
    TallyKeeper* tally = nullptr;
    w.runtime = std::make_unique<Engine::Runtime>(w.platform, Engine::RuntimeOptions{"data", w.folder, 1});
    w.runtime->AddSceneToBuild("Game", [&](Engine::Runtime& rt, Engine::Scene&) {
        auto& o = rt.CreateObject("Services");
        o.AddComponent<StateProvider>();
        tally = &o.AddComponent<TallyKeeper>();
        o.AddComponent<SwitchesOwner>();
    });
    w.runtime->LoadScene(0);
    EXPECT_EQ(tally->Value(), 7);
    EXPECT_EQ(w.Text(), stored);
}

TEST(Save, AnOwnerMissingFromTheTableIsNamedAndTheOthersAreStillSaved) {
    SaveWorld w("unlisted");
    Engine::LogCapture log;
    w.runtime = std::make_unique<Engine::Runtime>(w.platform, Engine::RuntimeOptions{"data", w.folder, 1});
    w.runtime->AddSceneToBuild("Game", [&](Engine::Runtime& rt, Engine::Scene&) {
        auto& o = rt.CreateObject("Services");
        o.AddComponent<StateProvider>();
        w.counter = &o.AddComponent<CounterOwner>();
        o.AddComponent<Ostrel::Moved::Deeper::Unlisted>();
        w.switches = &o.AddComponent<SwitchesOwner>();
    });
    w.runtime->LoadScene(0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Ostrel.Moved.Deeper.Unlisted has no key in the save table"));
    EXPECT_EQ(w.Text(), kFresh);
}

struct BadFile {
    const char* name;
    std::string text;
    const char* problem;
};

TEST(Save, UnusableFilesAreKeptAsideAndTheBackupOrNewRecordsUsed) {
    const BadFile cases[] = {
        {"truncated", std::string(kFresh).substr(0, 60), "not valid JSON"},
        {"garbage", "\x01\x02 not json at all", "not valid JSON"},
        {"deep", std::string(100, '[') + std::string(100, ']'), "nests deeper"},
        {"noStates", R"({"Levels": {}})", "no \"States\""},
        {"noType", R"({"States": {"SaveProbes.CounterOwner": {"Count": 3}}})", "has no \"$type\""},
        {"wrongClass", R"({"States": {"SaveProbes.CounterOwner": {"$type": "SaveProbes.SwitchesState, Trimline"}}})",
         "its owner keeps a \"SaveProbes.CounterState, Trimline\""},
        {"wrongKind", R"({"States": {"SaveProbes.CounterOwner": {"$type": "SaveProbes.CounterState, Trimline", "Count": "7"}}})",
         "field \"Count\""},
        {"huge", std::string(SaveData::MaxFileBytes + 10, ' '), "more than a save file can be"},
        {"numberBeyondDouble", R"({"States": {"SaveProbes.CounterOwner": {"$type": "SaveProbes.CounterState, Trimline", "Count": 2e308}}})",
         "not valid JSON"},
    };
    for (const BadFile& c : cases) {
        // Without a backup: new records, the bad file kept aside.
        {
            SaveWorld w(std::string("bad-") + c.name);
            w.Write(c.text);
            Engine::LogCapture log;
            w.Start();
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SavesJson.json cannot be used")) << c.name;
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.problem)) << c.name;
            EXPECT_EQ(w.counter->Value(), 1) << c.name;
            EXPECT_EQ(w.AsideCount(), 1) << c.name;
            EXPECT_EQ(w.Text(), kFresh) << c.name;
        }
        // With a good backup from an earlier save: its progress comes back.
        {
            SaveWorld w(std::string("bak-") + c.name);
            w.Start();
            w.counter->Set(5);
            w.counter->Set(6);  // the backup now holds 5
            w.runtime.reset();
            w.Write(c.text);
            Engine::LogCapture log;
            w.Start();
            EXPECT_EQ(w.counter->Value(), 5) << c.name;
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "restored from the backup")) << c.name;
        }
    }
}

// A field this build does not describe (a newer version's) stays in its record on the next save,
// after the described ones, the way records of unknown classes stay.
TEST(Save, UnknownFieldsOfKnownRecordsAreKeptOnTheNextSave) {
    SaveWorld w("unknown-fields");
    std::string stored = kFresh;
    stored.replace(stored.find("\"Count\": 1"), 10,
                   "\"Count\": 7,\n      \"Stars\": [\n        1,\n        2\n      ]");
    w.Write(stored);
    w.Start();
    EXPECT_EQ(w.counter->Value(), 7);
    w.counter->Set(8);
    std::string expected = stored;
    expected.replace(expected.find("\"Count\": 7"), 10, "\"Count\": 8");
    EXPECT_EQ(w.Text(), expected);
}

// The game's own records, as the game registers them.
void RegisterTheGamesRecords() {
    Engine::ComponentRegistry registry;
    Ostrel::RegisterGameTypes(registry);
}

// Numbers of the right kind that the game cannot use cost only their own field: each is refused or
// brought into range with a line naming the file, the record and the field; the rest of the save is
// read, the file as it was is kept beside it, and the next save writes the mended values.
TEST(Save, NumbersOutOfRangeAreMendedAndTheRestOfTheSaveKept) {
    RegisterTheGamesRecords();
    struct Case {
        const char* name;
        const char* level;     // the level record's members
        const char* currency;  // the coin record's members
        const char* shop;      // the shop record's members
        const char* says;
        const char* written;  // in the next save
    };
    const Case cases[] = {
        {"levelWraps", R"("CurrentLevel": 18446744073709551615)", R"("CurrencyCount": 40)", "",
         "field \"CurrentLevel\": expected a whole number from -2147483648 to 2147483647, got "
         "18446744073709551615",
         R"("CurrentLevel": 1)"},
        {"levelAboveInt", R"("CurrentLevel": 2147483648)", R"("CurrencyCount": 40)", "",
         "field \"CurrentLevel\": expected a whole number", R"("CurrentLevel": 1)"},
        {"levelNegative", R"("CurrentLevel": -3)", R"("CurrencyCount": 40)", "",
         "field \"CurrentLevel\": -3 is below 1; level 1 is played", R"("CurrentLevel": 1)"},
        {"coinsNegative", R"("CurrentLevel": 6)", R"("CurrencyCount": -50)", "",
         "field \"CurrencyCount\": -50 is below 0; it is read as 0", R"("CurrencyCount": 0)"},
        {"coinsWrap", R"("CurrentLevel": 6)", R"("CurrencyCount": 18446744073709551615)", "",
         "field \"CurrencyCount\": expected a whole number", R"("CurrencyCount": 0)"},
        {"wornNoSkin", R"("CurrentLevel": 6)", R"("CurrencyCount": 40)",
         R"("PurchasedSkins": [4, 3], "LastEquippedSkin": 12)", "field \"LastEquippedSkin\": 12 is no skin",
         R"("LastEquippedSkin": 4)"},
    };
    for (const Case& c : cases) {
        const fs::path folder = fs::temp_directory_path() / ("trimline-save-range-" + std::string(c.name) +
                                                             "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string original =
            std::string(R"({"States": {"LevelManager": {"$type": "LevelState, Trimline", )") + c.level +
            R"(}, "Ostrel.Managers.ShopSystem.ShopManager": {"$type": "Ostrel.Managers.ShopSystem.ShopState, Trimline")" +
            (*c.shop ? std::string(", ") + c.shop : std::string()) +
            R"(}, "Ostrel.Managers.CurrencySystem.CurrencyManager": {"$type": "Ostrel.Managers.CurrencySystem.CurrencyManagerState, Trimline", )" +
            c.currency + "}}}";
        std::ofstream(folder / "SavesJson.json", std::ios::binary) << original;

        LocalSaveProvider files(folder);
        Engine::LogCapture log;
        auto data = files.LoadSave();
        ASSERT_TRUE(data.has_value()) << c.name;
        const std::string file = (folder / "SavesJson.json").string();
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "SAVE: " + file + ", record \"")) << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.says)) << c.name;
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "cannot be used")) << c.name;
        ASSERT_TRUE(files.SaveObjectToJson(*data)) << c.name;
        const std::string written = Engine::ReadFile(folder / "SavesJson.json").value_or("");
        EXPECT_NE(written.find(c.written), std::string::npos) << c.name << "\n" << written;
        // The fields that were in range are what they were.
        if (std::string(c.level) == R"("CurrentLevel": 6)") {
            EXPECT_NE(written.find(R"("CurrentLevel": 6)"), std::string::npos) << c.name << "\n" << written;
        }
        if (std::string(c.currency) == R"("CurrencyCount": 40)") {
            EXPECT_NE(written.find(R"("CurrencyCount": 40)"), std::string::npos) << c.name << "\n" << written;
        }
        int copies = 0;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with("SavesJson.json.mended-")) {
                ++copies;
                EXPECT_EQ(Engine::ReadFile(e.path()).value_or(""), original) << c.name;
            }
        EXPECT_EQ(copies, 1) << c.name;
        fs::remove_all(folder);
    }
}

// A save whose size cannot be known does not hang or fill the memory at the start: it is kept aside
// like any unusable file and the game starts with new records.
TEST(Save, AFifoOrALinkToDevZeroInPlaceOfTheSaveIsKeptAside) {
    TRIMLINE_SKIP_ON_WEB("FIFOs");
    for (const std::string kind : {"fifo", "zero"}) {
        SaveWorld w("odd-" + kind);
        fs::create_directories(w.folder);
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(w.File().c_str(), 0600), 0);
        }
        if (kind == "zero") fs::create_symlink("/dev/zero", w.File());
        Engine::LogCapture log;
        w.Start();
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SavesJson.json cannot be used")) << kind;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a regular file")) << kind;
        EXPECT_EQ(w.counter->Value(), 1) << kind;
        EXPECT_EQ(w.AsideCount(), 1) << kind;
        EXPECT_EQ(w.Text(), kFresh) << kind;
        fs::remove_all(w.folder);
    }
}

// Makes file operations fail for as long as it lives.
struct FileFaults {
    explicit FileFaults(Engine::FileFaultHook hook) { Engine::SetFileFaultHookForTesting(std::move(hook)); }
    ~FileFaults() { Engine::SetFileFaultHookForTesting(nullptr); }
};

// The counter a file holds; -1 when it is not a good save.
int CountIn(const fs::path& file) {
    try {
        const auto data = SaveData::FromJson(Engine::ReadFile(file).value_or(""));
        auto state = std::dynamic_pointer_cast<SaveProbes::CounterState>(data.Find("SaveProbes.CounterOwner"));
        return state ? state->Count : -1;
    } catch (const SaveFormatError&) {
        return -1;
    }
}

// A main file that cannot give its records, with a good backup beside it: the backup's progress is
// what the game gets, and no save puts the bad file in the backup's place, not even for a moment
// (the backup is looked at before every file operation).
TEST(Save, AMainFileWithoutItsRecordsFallsBackToTheBackupAndNeverReplacesIt) {
    struct Case {
        const char* name;
        std::string text;
        bool unmovable;  // the move aside fails, as in a read-only folder
    };
    const Case cases[] = {
        {"null", "null", false},
        {"nullLine", "null\n", false},
        {"empty", "", false},
        {"unparsable", R"({"States": {"SaveProbes.CounterOwner": )", false},
        {"overLimit", std::string(SaveData::MaxFileBytes + 10, ' '), false},
        {"unmovable", R"({"States": {"SaveProbes.CounterOwner": )", true},
    };
    for (const Case& c : cases) {
        SaveWorld w(std::string("nomain-") + c.name);
        w.Start();
        w.counter->Set(5);
        w.counter->Set(6);  // the backup now holds 5
        w.runtime.reset();
        w.Write(c.text);
        const fs::path main = w.File();
        const fs::path backup = main.string() + ".bak";
        ASSERT_EQ(CountIn(backup), 5) << c.name;

        Engine::LogCapture log;
        int lowestBackup = 5;
        FileFaults faults([&](Engine::FileOp op, long, const fs::path& file) {
            lowestBackup = std::min(lowestBackup, CountIn(backup));
            return c.unmovable && op == Engine::FileOp::Rename && file == main ? EACCES : 0;
        });
        w.Start();
        EXPECT_EQ(w.counter->Value(), 5) << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "restored from the backup")) << c.name;
        w.counter->Set(7);
        EXPECT_EQ(CountIn(main), 7) << c.name;
        EXPECT_EQ(lowestBackup, 5) << c.name;
        w.counter->Set(8);  // the main file is a good save again, and the backup follows it
        EXPECT_EQ(CountIn(backup), 7) << c.name;
        if (c.unmovable) {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not be moved aside")) << c.name;
            EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "it is kept as")) << c.name;
        }
    }
}

// A corrupt file that cannot be moved aside and a save that fails: the log points at the backup, where
// the progress is, not at the corrupt file.
TEST(Save, AFailedSaveOverAnUnusableFileSaysWhereTheProgressIs) {
    SaveWorld w("nomain-fail");
    w.Start();
    w.counter->Set(5);
    w.counter->Set(6);
    w.runtime.reset();
    w.Write("{");
    const fs::path main = w.File();
    Engine::LogCapture log;
    FileFaults faults([&](Engine::FileOp op, long, const fs::path& file) {
        return op == Engine::FileOp::Rename && (file == main || file.extension() == ".tmp") ? EACCES : 0;
    });
    w.Start();
    EXPECT_EQ(w.counter->Value(), 5);
    const std::string keptInBackup = "the last saved progress is kept in " + main.string() + ".bak";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, keptInBackup));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "the last saved progress is kept;"));
    EXPECT_EQ(CountIn(main.string() + ".bak"), 5);
}

// Each operation of a save can fail (counted over two saves, so a failure of the first is followed by
// the second); whatever fails, the file left loads as the old or the new progress, and a failed save
// says so and leaves the last good file.
TEST(Save, AFailedStepLeavesTheLastGoodFile) {
    long total = 0;
    {
        SaveWorld w("fault-count");
        w.Start();
        w.counter->Set(3);
        FileFaults none([](Engine::FileOp, long, const fs::path&) { return 0; });
        w.counter->Set(4);
        w.counter->Set(5);
        total = Engine::FileOpCountForTesting();
    }
    ASSERT_GT(total, 10);
    for (long n = 1; n <= total; ++n) {
        SaveWorld w("fault-" + std::to_string(n));
        w.Start();
        w.counter->Set(3);
        const std::string before = w.Text();
        Engine::LogCapture log;
        bool first = false;
        bool second = false;
        {
            FileFaults faults(
                [n](Engine::FileOp, long number, const fs::path&) { return number == n ? EIO : 0; });
            w.counter->Record()->Count = 4;
            first = w.counter->Save();
            w.counter->Record()->Count = 5;
            second = w.counter->Save();
        }
        if (!first) {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not save")) << n;
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the last saved progress is kept")) << n;
        }
        EXPECT_FALSE(fs::exists(w.File().string() + ".tmp")) << n;
        EXPECT_FALSE(fs::exists(w.File().string() + ".bak.tmp")) << n;
        w.runtime.reset();
        w.Start();
        EXPECT_EQ(w.counter->Value(), second ? 5 : (first ? 4 : 3)) << n;
    }
}

// A full disk or a read-only one: the save fails with "could not save", play goes on with the records
// in memory, the last good file stays as it was, and the first save that can be written again is.
TEST(Save, AFullOrReadOnlyDiskFailsTheSaveKeepsTheLastGoodFileAndTheNextIsWritten) {
    struct Case {
        const char* name;
        Engine::FileOp op;
        int error;
        const char* says;
    };
    const Case cases[] = {
        {"full", Engine::FileOp::Write, ENOSPC, "write failed: No space left on device"},
        {"fullAtFlush", Engine::FileOp::Flush, ENOSPC, "flush failed: No space left on device"},
        {"readOnly", Engine::FileOp::Open, EROFS, "open failed: Read-only file system"},
    };
    for (const Case& c : cases) {
        SaveWorld w(std::string("disk-") + c.name);
        w.Start();
        w.counter->Set(3);
        const std::string lastGood = w.Text();
        const std::string backup = Engine::ReadFile(w.File().string() + ".bak").value_or("<missing>");
        Engine::LogCapture log;
        {
            FileFaults faults(
                [&](Engine::FileOp op, long, const fs::path&) { return op == c.op ? c.error : 0; });
            EXPECT_FALSE(w.counter->Save()) << c.name;
            w.counter->Set(4);
            w.counter->Set(5);
            EXPECT_EQ(w.counter->Value(), 5) << c.name;  // play goes on
            EXPECT_EQ(w.Text(), lastGood) << c.name;
            EXPECT_EQ(Engine::ReadFile(w.File().string() + ".bak").value_or("<missing>"), backup) << c.name;
        }
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not save")) << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.says)) << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the last saved progress is kept")) << c.name;
        EXPECT_FALSE(fs::exists(w.File().string() + ".tmp")) << c.name;
        w.counter->Set(6);
        EXPECT_EQ(CountIn(w.File()), 6) << c.name;
        w.runtime.reset();
        w.Start();
        EXPECT_EQ(w.counter->Value(), 6) << c.name;
    }
}

// Saves asked for inside a scene load or a frame are written once, at its end, with the records as
// they are then; the renames over the save file count the writes.
TEST(Save, SavesOfALoadOrAFrameAreWrittenOnceAtItsEnd) {
    SaveWorld w("gathered");
    long writes = 0;
    FileFaults count([&](Engine::FileOp op, long, const fs::path&) {
        writes += op == Engine::FileOp::Rename ? 1 : 0;
        return 0;
    });
    w.Start();  // a fresh install: the registry and both owners save as they wake
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(w.Text(), kFresh);

    w.counter->Set(6);  // between frames: at once
    EXPECT_EQ(CountIn(w.File()), 6);
    const long oneSave = writes - 1;

    bool written = false;
    std::string duringFrame;
    w.runtime->AddHook(Engine::FrameHook::AfterUpdate, [&] {
        if (written) return;
        written = true;
        w.counter->Set(7);
        w.counter->Set(8);
        duringFrame = w.Text();
    });
    const long beforeFrame = writes;
    w.platform.Step(*w.runtime, 0.02);
    EXPECT_EQ(CountIn(w.File()), 8);
    EXPECT_NE(duringFrame.find("\"Count\": 6"), std::string::npos);  // nothing written before the frame's end
    EXPECT_EQ(writes - beforeFrame, oneSave);
}

// A save gathered in a frame is not lost when the game quits in that frame (written before the quit
// returns) or when the registry is destroyed before the frame's end.
TEST(Save, AGatheredSaveIsWrittenAtQuitAndWhenItsRegistryGoes) {
    for (const bool quit : {true, false}) {
        SaveWorld w(quit ? "gathered-quit" : "gathered-destroyed");
        w.Start();
        bool done = false;
        int atQuit = -1;
        w.runtime->AddHook(Engine::FrameHook::AfterUpdate, [&] {
            if (done) return;
            done = true;
            w.counter->Set(4);
            if (quit) {
                w.runtime->Quit();
                atQuit = CountIn(w.File());
            } else {
                w.runtime->Destroy(w.provider->GetGameObject());
            }
        });
        w.platform.Step(*w.runtime, 0.02);
        if (quit) {
            EXPECT_EQ(atQuit, 4);
        }
        EXPECT_EQ(CountIn(w.File()), 4) << quit;
    }
}

TEST(Save, DeletingTheSavesRemovesBothFilesAndKeepsTheRecordsInMemory) {
    SaveWorld w("delete");
    w.Start();
    w.counter->Set(5);
    w.counter->Set(6);
    ASSERT_TRUE(fs::exists(w.File().string() + ".bak"));
    w.provider->DeleteSaves();
    EXPECT_FALSE(fs::exists(w.File()));
    EXPECT_FALSE(fs::exists(w.File().string() + ".bak"));
    EXPECT_EQ(w.counter->Value(), 6);
    w.counter->Set(7);
    EXPECT_EQ(CountIn(w.File()), 7);
    EXPECT_FALSE(fs::exists(w.File().string() + ".bak"));  // the deleted file is not brought back
}

// Each hostile entry in the place of the save or of its backup: nothing waits on it or writes through
// it, the log names the file, the entry is moved aside (it holds no progress: a rename takes the entry
// itself) and the saves that follow are regular files of the game's own.
TEST(Save, EntriesThatAreNoRegularFileInPlaceOfTheSaveOrItsBackupAreKeptAside) {
    TRIMLINE_SKIP_ON_WEB("FIFOs and sockets");
    HostileEntries::HangGuard guard;
    for (const bool backup : {false, true}) {
        for (const HostileEntries::Kind kind : HostileEntries::AllKinds()) {
            const std::string what = std::string(backup ? "backup, " : "save, ") + HostileEntries::Name(kind);
            SaveWorld w(backup ? "hostile-bak" : "hostile");
            const fs::path outside = w.folder.string() + "-outside";
            const fs::path place = backup ? fs::path(w.File().string() + ".bak") : w.File();
            HostileEntries::Entry entry(kind, place, outside);
            Engine::LogCapture log;
            w.Start();
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SAVE: " + place.string() + " cannot be used"))
                << what;
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a regular file")) << what;
            EXPECT_EQ(w.AsideCount(), 1) << what;
            EXPECT_EQ(w.counter->Value(), 1) << what;
            EXPECT_EQ(w.Text(), kFresh) << what;
            w.counter->Set(5);
            w.counter->Set(6);
            EXPECT_EQ(CountIn(w.File()), 6) << what;
            EXPECT_EQ(CountIn(w.File().string() + ".bak"), 5) << what;
            for (const fs::path& file : {w.File(), fs::path(w.File().string() + ".bak")}) {
                std::error_code ec;
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file, ec))) << what << " " << file;
            }
            entry.ExpectNothingWrittenThrough(what);
            w.runtime.reset();
            fs::remove_all(w.folder);
            fs::remove_all(outside);
        }
    }
}

// A read that the system refuses for a moment (out of descriptors, an I/O error, a file closed to
// this user) says nothing of what the save holds: no file is moved aside, the run saves nothing over
// them (it says so), and the next run has all the progress back.
TEST(Save, APassingReadErrorLeavesTheFilesAndTheRunSavesNothing) {
    struct Case {
        const char* name;
        bool main;    // the read of the save fails
        bool backup;  // the read of its backup fails
        int starts;   // the counter the run starts with
    };
    const Case cases[] = {
        {"save", true, false, 5},  // the backup's progress is played, and not saved
        {"both", true, true, 1},
        {"backup of a missing save", false, true, 1},
    };
    for (const Case& c : cases) {
        for (const int error : {EIO, EMFILE, ENFILE, EACCES, ENOMEM}) {
            const std::string what = std::string(c.name) + ", " + std::strerror(error);
            SaveWorld w("passing");
            w.Start();
            w.counter->Set(5);
            w.counter->Set(6);  // the backup holds 5
            w.runtime.reset();
            const fs::path main = w.File();
            const fs::path backup = main.string() + ".bak";
            if (!c.main)
                fs::remove(main);
            const std::string mainBytes = Engine::ReadFile(main).value_or("<none>");
            const std::string backupBytes = Engine::ReadFile(backup).value_or("<none>");

            Engine::LogCapture log;
            {
                FileFaults faults([&](Engine::FileOp op, long, const fs::path& file) {
                    const bool failing = (c.main && file == main) || (c.backup && file == backup);
                    return op == Engine::FileOp::Read && failing ? error : 0;
                });
                w.Start();
                EXPECT_EQ(w.counter->Value(), c.starts) << what;
                EXPECT_FALSE(w.counter->Save()) << what;
                w.counter->Set(9);
                EXPECT_TRUE(LocalSaveProvider::LastSaveFailed()) << what;
                w.runtime.reset();
            }
            const fs::path unread = c.main ? main : backup;
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SAVE: cannot read " + unread.string() + " (" +
                                                                  std::strerror(error) +
                                                                  "); it is left as it is"))
                << what;
            EXPECT_EQ(w.AsideCount(), 0) << what;
            EXPECT_EQ(Engine::ReadFile(main).value_or("<none>"), mainBytes) << what;
            EXPECT_EQ(Engine::ReadFile(backup).value_or("<none>"), backupBytes) << what;
            w.Start();
            EXPECT_EQ(w.counter->Value(), c.main ? 6 : 5) << what;
            w.runtime.reset();
        }
    }
}

TEST(Save, NoPrivateFolderKeepsRecordsInMemory) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime rt(platform);
    auto& o = rt.CreateObject("Services");
    o.AddComponent<StateProvider>();
    auto& c = o.AddComponent<CounterOwner>();
    c.Set(9);
    EXPECT_EQ(c.Value(), 9);
    EXPECT_TRUE(LocalSaveProvider(rt.GetPrivateDataFolder()).Path().empty());
}

}  // namespace
