#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "services/PlatformServices.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;
using Ostrel::SaveServices::LocalSaveProvider;
using Ostrel::SaveServices::SaveData;

namespace {

class PlatformPointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit PlatformPointer(Backends::HeadlessPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.PointerDown(at); }
    void PointerUp(glm::vec2 at) override { _platform.PointerUp(at); }

private:
    Backends::HeadlessPlatform& _platform;
};

// A player's session from a fresh install: the bot plays a few levels with adverts on, and after
// each level a skin is bought in the shop when the coins pay for it. The same folder and seed make the
// same file operations in the same order.
void PlaySession(const fs::path& folder, int levels) {
    Ostrel::Managers::LoadingManager::BeginNewRun();
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 11});
    Services::InstallPlatformServices(runtime, {false, "fill=1,seed=4,auto-close=0.2"});
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    ASSERT_TRUE(Ostrel::AddBuildScenes(runtime));
    runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
    ASSERT_FALSE(runtime.SceneBuildFailed());
    PlatformPointer pointer(platform);
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = 11;
    settings.skill = 0.9f;
    settings.levels = levels;
    Ostrel::Autoplay::AutoplayBot bot(runtime, pointer, settings);
    bool levelEnded = false;
    bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport&) { levelEnded = true; };
    for (int frame = 0; !bot.Finished() && !runtime.IsQuitting() && frame < 200000; ++frame) {
        bot.BeforeFrame();
        platform.Step(runtime, 1.0 / 60.0);
        if (!levelEnded)
            continue;
        levelEnded = false;
        using Ostrel::Managers::ShopSystem::ShopManager;
        auto* shop = runtime.FindObjectOfType<ShopManager>(true);
        // Two levels pay for no skin: the first level's coins are topped up to one skin's price, a
        // credit saved like any other, so that the session has a purchase to crash in.
        auto* currency = runtime.FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>(true);
        if (shop && currency && !shop->CanAfford() && shop->GetPurchasedSkins().size() == 1)
            currency->AddCurrency(shop->SkinCost() - currency->CurrencyCount(), false);
        for (int code = 0; shop && code < 9; ++code)
            if (shop->CanAfford() && !shop->IsPurchased(static_cast<Ostrel::Data::Skin>(code))) {
                shop->BuyPurchaseSkin(static_cast<Ostrel::Data::Skin>(code));
                break;
            }
    }
    runtime.Quit();
}

// What a start in `folder` reads: the save's records as the game writes them again ("" for none)
// and the preferences.
struct Loaded {
    std::string save;
    std::string preferences;
};

// The preferences a start keeps: the file once it has been opened (a file that cannot be used is
// moved aside then, and the start has none).
std::string PreferencesIn(const fs::path& folder) {
    Engine::Preferences preferences;
    preferences.Open(folder);
    const auto text = Engine::ReadFile(folder / "preferences.json");
    return text ? nlohmann::json::parse(*text).dump() : "{}";
}

Loaded LoadedFrom(const fs::path& folder) {
    Loaded l;
    if (auto data = LocalSaveProvider(folder).LoadSave())
        l.save = data->ToJson();
    l.preferences = PreferencesIn(folder);
    return l;
}

// The state of the files while the session runs, as each file operation is about to be made.
struct Step {
    Engine::FileOp op;
    std::string file;             // in the private folder
    std::size_t save = 0;         // the save written last (an index into the saves below)
    bool saveUnderWay = false;    // this operation belongs to the next save
    std::size_t preferences = 0;  // likewise for the preferences
    bool preferencesUnderWay = false;
};

struct Timeline {
    std::vector<Step> steps;               // steps[n - 1] is the n-th operation
    std::vector<std::string> saves{""};    // what a start reads after each completed save; "" first
    std::vector<std::string> preferences;  // the same for the preferences
};

// The file a write is about: "SavesJson.json.bak.tmp" belongs to the save.
bool Concerns(const std::string& fileName, const char* name) {
    return fileName.rfind(name, 0) == 0;
}

// A completed save as a start reads it, and the preferences.
std::string SaveIn(const fs::path& file) {
    return SaveData::FromJson(Engine::ReadFile(file).value_or("")).ToJson();
}
std::string PreferencesFileIn(const fs::path& file) {
    return nlohmann::json::parse(Engine::ReadFile(file).value_or("")).dump();
}

// Plays the session once and notes each file operation and, after each completed write (its new
// file renamed into place: the folder's sync comes next), what the file holds.
Timeline Record(const fs::path& folder, int levels) {
    Timeline t;
    t.preferences.push_back("{}");
    bool saveUnderWay = false;
    bool preferencesUnderWay = false;
    std::string renamed;  // the file the last operation renamed
    Engine::SetFileFaultHookForTesting([&](Engine::FileOp op, long, const fs::path& file) {
        const std::string name = file.filename().string();
        if (op == Engine::FileOp::SyncFolder &&
            renamed == std::string(LocalSaveProvider::FileName) + ".tmp") {
            t.saves.push_back(SaveIn(folder / LocalSaveProvider::FileName));
            saveUnderWay = false;
        }
        if (op == Engine::FileOp::SyncFolder && renamed == "preferences.json.tmp") {
            t.preferences.push_back(PreferencesFileIn(folder / "preferences.json"));
            preferencesUnderWay = false;
        }
        renamed = op == Engine::FileOp::Rename ? name : "";
        saveUnderWay = saveUnderWay || Concerns(name, LocalSaveProvider::FileName);
        preferencesUnderWay = preferencesUnderWay || Concerns(name, "preferences.json");
        t.steps.push_back({op, file.lexically_relative(folder).string(), t.saves.size() - 1, saveUnderWay,
                           t.preferences.size() - 1, preferencesUnderWay});
        return 0;
    });
    PlaySession(folder, levels);
    Engine::SetFileFaultHookForTesting(nullptr);
    return t;
}

// Short enough for the sanitizer build: every operation is a session of its own up to that point.
constexpr int kLevels = 2;

// How a crashed session ended, as its exit status tells.
enum CrashStatus { kCrashed = 0, kOtherOperation = 2, kNeverReached = 3 };

// Runs the session in a child process that dies, without a word or a destructor, just before its
// n-th file operation: nothing the session would have done after that point reaches the disk.
int CrashAt(const fs::path& folder, long n, const Timeline& expected) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        Engine::SetFileFaultHookForTesting([&](Engine::FileOp op, long number, const fs::path& file) {
            if (number < n)
                return 0;
            const Step& step = expected.steps[static_cast<std::size_t>(n - 1)];
            ::_exit(step.op == op && step.file == file.lexically_relative(folder).string() ? kCrashed
                                                                                           : kOtherOperation);
        });
        PlaySession(folder, kLevels);
        ::_exit(kNeverReached);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A crash at any file operation of a whole session (the bot's levels, the adverts, the shop) leaves
// what a restart loads as exactly the last completed save or the one under way, never less and never
// a mix; the preferences the same.
TEST(SessionCrash, ACrashAtAnyFileOperationLosesNoCompletedSave) {
    TRIMLINE_SKIP_ON_WEB("fork");
    // In memory where there is a memory file system: the session flushes every save to the disk.
    const std::string name = "trimline-crash-" + std::to_string(::getpid());
    fs::path base = fs::path("/dev/shm") / name;
    std::error_code ec;
    fs::remove_all(base, ec);
    if (!fs::create_directories(base, ec))
        base = fs::temp_directory_path() / name;
    fs::remove_all(base);
    const Timeline expected = Record(base / "reference", kLevels);
    const long total = static_cast<long>(expected.steps.size());
    ASSERT_GE(expected.saves.size(), 6u) << "the session should save at every step of the way";
    ASSERT_GT(expected.preferences.size(), 1u);
    const auto end = nlohmann::json::parse(expected.saves.back())["States"];
    ASSERT_EQ(end["LevelManager"]["CurrentLevel"], 1 + kLevels) << "the bot should win its levels";
    ASSERT_GT(end["Ostrel.Managers.ShopSystem.ShopManager"]["PurchasedSkins"].size(), 1u)
        << "the shop should sell";
    EXPECT_EQ(LoadedFrom(base / "reference").save, expected.saves.back());
    // The write under way when the session ended, if any, is the one after the last.
    auto next = [](const std::vector<std::string>& all, std::size_t i) {
        return i + 1 < all.size() ? all[i + 1] : all[i];
    };

    for (long n = 1; n <= total; ++n) {
        const fs::path folder = base / ("crash-" + std::to_string(n));
        ASSERT_EQ(CrashAt(folder, n, expected), kCrashed) << "operation " << n << " of " << total;
        const Step& at = expected.steps[static_cast<std::size_t>(n - 1)];
        const Loaded loaded = LoadedFrom(folder);
        const std::string& last = expected.saves[at.save];
        const bool saveOk =
            loaded.save == last || (at.saveUnderWay && loaded.save == next(expected.saves, at.save));
        EXPECT_TRUE(saveOk) << "a crash before operation " << n << " (" << Engine::FileOpName(at.op) << " "
                            << at.file << ") loads\n"
                            << loaded.save << "\ninstead of\n"
                            << last;
        const std::string& lastPreferences = expected.preferences[at.preferences];
        EXPECT_TRUE(
            loaded.preferences == lastPreferences ||
            (at.preferencesUnderWay && loaded.preferences == next(expected.preferences, at.preferences)))
            << "a crash before operation " << n << " loads the preferences " << loaded.preferences;
        fs::remove_all(folder);
    }
    std::printf("a crash before each of the %ld file operations of the session, %zu saves\n", total,
                expected.saves.size() - 1);
    fs::remove_all(base);
}

}  // namespace
