#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/foundation/StateManager.hpp"
#include "game/foundation/StateTypes.hpp"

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
    CounterOwner* counter = nullptr;
    SwitchesOwner* switches = nullptr;

    explicit SaveWorld(const std::string& name, bool fresh = true) {
        folder = fs::temp_directory_path() / ("trimline-save-" + name + "-" + std::to_string(::getpid()));
        if (fresh) fs::remove_all(folder);
        StateTypes::Register<CounterOwner, SaveProbes::CounterState>();
        StateTypes::Register<SwitchesOwner, SaveProbes::SwitchesState>();
    }
    // The game scene's start: the registry, then the owners in order.
    void Start() {
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{"data", folder, 1});
        runtime->AddSceneToBuild("Game", [this](Engine::Runtime& rt, Engine::Scene&) {
            auto& o = rt.CreateObject("Services");
            o.AddComponent<StateProvider>();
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

// Each step of a save can fail; whatever fails, the file left loads as the old or the new progress.
struct Faults {
    static inline int failAt = 0;  // 1 write, 2 flush, 3 rename
    static long Write(int fd, const void* d, unsigned long n) {
        if (failAt == 1) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, d, n);
    }
    static int Flush(int fd) {
        if (failAt == 2) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    }
    static int Rename(const char* a, const char* b) {
        if (failAt == 3) {
            errno = EACCES;
            return -1;
        }
        return ::rename(a, b);
    }
};

TEST(Save, AFailedStepLeavesTheLastGoodFile) {
    const LocalSaveProvider::FileSteps faulty{&Faults::Write, &Faults::Flush, &Faults::Rename};
    for (int step : {1, 2, 3}) {
        SaveWorld w("fault-" + std::to_string(step));
        w.Start();
        w.counter->Set(3);
        const std::string before = w.Text();

        LocalSaveProvider::SetFileStepsForTesting(&faulty);
        Faults::failAt = step;
        Engine::LogCapture log;
        w.counter->Set(4);
        Faults::failAt = 0;
        LocalSaveProvider::SetFileStepsForTesting(nullptr);

        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not save")) << step;
        EXPECT_EQ(w.Text(), before) << step;
        EXPECT_FALSE(fs::exists(w.File().string() + ".tmp")) << step;
        w.runtime.reset();
        w.Start();
        EXPECT_EQ(w.counter->Value(), 3) << step;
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
    EXPECT_TRUE(LocalSaveProvider::Path().empty());
}

}  // namespace
