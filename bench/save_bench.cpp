// One save of the game's records (flushed to the disk) and one cold load of the save file; the same for
// a file of 60,000 records, where a save or a load that is not linear in the records shows at once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "game/foundation/LocalSaveProvider.hpp"
#include "game/foundation/StateTypes.hpp"

namespace {

namespace fs = std::filesystem;
using namespace Ostrel::SaveServices;

// Records of the size the game keeps: five owners, a few fields each.
struct SmallState : IState {
    int CurrentLevel = 1;
    bool Sound = true, Vibration = true;
    std::vector<int> Skins{4, 0, 1};
    // The strings are the keys under which the fields are visited. A field added to the struct but
    // not listed here would not reach the visitor.
    void DescribeFields(Engine::FieldVisitor& f) override {
        f("CurrentLevel", CurrentLevel);
        f("Sound", Sound);
        f("Vibration", Vibration);
        f("Skins", Skins);
    }
};
struct OwnerA {};
struct OwnerB {};
struct OwnerC {};
struct OwnerD {};
struct OwnerE {};

SaveData MakeData() {
    StateTypes::Register<OwnerA, SmallState>("OwnerA", "SmallState");
    SaveData data;
    // Each key gets a SmallState of its own with the default values, so the five records are equal
    // in content but share no object.
    for (const char* key : {"OwnerA", "OwnerB", "OwnerC", "OwnerD", "OwnerE"}) data.Put(key, std::make_shared<SmallState>());
    return data;
}

struct Folder {
    // The process id keeps two runs at the same time out of each other's folder. Benchmarks within
    // one process use the same name in turn, which works because the destructor removes the folder
    // before the next one begins.
    fs::path path = fs::temp_directory_path() / ("trimline-save-bench-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

void BM_SaveWithFlush(benchmark::State& state) {
    // Declared before the provider, so the folder is removed only after the provider is gone.
    Folder folder;
    LocalSaveProvider files(folder.path);
    const SaveData data = MakeData();
    // The records are built once above, so only the save call is timed. A save that reports
    // failure marks the benchmark as failed.
    for (auto _ : state)
        if (!files.SaveObjectToJson(data)) state.SkipWithError("save failed");
    state.SetLabel(std::to_string(data.ToJson().size()) + " bytes");
}
BENCHMARK(BM_SaveWithFlush)->Unit(benchmark::kMicrosecond);

void BM_ColdLoad(benchmark::State& state) {
    Folder folder;
    LocalSaveProvider files(folder.path);
    // Written once before the timing, so the loop has a file to read and no pass pays for a save.
    files.SaveObjectToJson(MakeData());
    for (auto _ : state) {
        auto loaded = files.LoadSave();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMicrosecond);

// A compact file of 60,000 records just under the largest save the reader takes (a newer version's
// records, or damage): each is read, kept and written back. Most hold null (kept as they were), every
// twentieth a record of a class the game knows.
constexpr int kManyRecords = 60000;

struct TinyState : IState {
    int L = 3;
    void DescribeFields(Engine::FieldVisitor& f) override { f("L", L); }
};

std::string ManyRecordsText() {
    StateTypes::Register<OwnerB, TinyState>("OwnerB", "TinyState");
    std::string text = "{\"States\":{";
    for (int i = 0; i < kManyRecords; ++i) {
        if (i > 0)
            text += ',';
        text += "\"R" + std::to_string(100000 + i) + "\":";
        text += i % 20 == 0 ? "{\"$type\":\"TinyState, Trimline\",\"L\":3}" : "null";
    }
    return text + "}}";
}

void BM_SaveManyRecords(benchmark::State& state) {
    Folder folder;
    LocalSaveProvider files(folder.path);
    const SaveData data = SaveData::FromJson(ManyRecordsText());
    for (auto _ : state)
        if (!files.SaveObjectToJson(data))
            state.SkipWithError("save failed");
    state.SetLabel(std::to_string(kManyRecords) + " records");
}
BENCHMARK(BM_SaveManyRecords)->Unit(benchmark::kMillisecond);

void BM_LoadManyRecords(benchmark::State& state) {
    Folder folder;
    const std::string text = ManyRecordsText();
    {
        std::ofstream out(folder.path / LocalSaveProvider::FileName, std::ios::binary);
        out << text;
    }
    LocalSaveProvider files(folder.path);
    for (auto _ : state) {
        auto loaded = files.LoadSave();
        if (!loaded || loaded->States().size() != kManyRecords)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(std::to_string(kManyRecords) + " records, " + std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_LoadManyRecords)->Unit(benchmark::kMillisecond);

}  // namespace
