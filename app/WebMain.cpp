// Trimline in a browser: the page's options and start-up. The page (index.html and its loader) sets
// Module.arguments from its address, fetches the fonts and loads this program; web_platform.pre.js has
// the saves folder read from the browser's storage before main runs.

#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/OptionChecks.hpp"
#include "app/replay/ReplayRun.hpp"
#include "backends/web/PageFonts.hpp"
#include "backends/web/WebPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/GameManager.hpp"
#include "game/foundation/StateProvider.hpp"
#include "services/PlatformServices.hpp"
#include "services/ads/AdsConfig.hpp"

// The page's side of these lives in backends/web/web_platform.pre.js (TrimlinePage).
// clang-format off
EM_JS(void, trimline_page_notice, (const char* message), { TrimlinePage.notice(UTF8ToString(message)); });
// 1: this tab holds the saves' lock; 0: another tab does; -1: the browser has no Web Locks.
EM_JS(int, trimline_page_saves_lock, (), { return TrimlinePage.lockState(); });
EM_JS(int, trimline_page_saves_loaded, (), { return TrimlinePage.saves.loaded ? 1 : 0; });
EM_JS(void, trimline_page_saves_load_error, (char* out, int size), {
    stringToUTF8(TrimlinePage.saves.loadError || "", out, size);
});
EM_JS(void, trimline_page_saves_folder, (char* out, int size), { stringToUTF8(TrimlinePage.folder, out, size); });
// clang-format on

namespace {

struct WebAppOptions {
    bool bot = false;
    int levels = 5;
    float skill = 0.9f;
    float tapsPerSecond = 8.0f;
    double frameSeconds = 1.0 / 60.0;
    std::optional<double> fixedStep;
    std::uint64_t seed = 1;
    std::string language;
    std::string fonts;
    std::string ads;
    std::string dataDir = "/data";
};

// The bot's touches, as the page's own input.
class PagePointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit PagePointer(Backends::WebPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.Queue({Engine::InputEvent::Kind::PointerDown, at}); }
    void PointerUp(glm::vec2 at) override { _platform.Queue({Engine::InputEvent::Kind::PointerUp, at}); }
    void Back() override { _platform.Queue({Engine::InputEvent::Kind::Back, {}}); }

private:
    Backends::WebPlatform& _platform;
};

// What lives for the page's life: main returns once the frames are started, and the browser calls
// them from then on.
struct WebGame {
    WebAppOptions options;
    std::unique_ptr<Backends::WebPlatform> platform;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Replay::Recorder> recorder;  // the visit's replay, in the saves folder's replays/
    std::unique_ptr<PagePointer> pointer;
    std::unique_ptr<Ostrel::Autoplay::AutoplayBot> bot;
    int victories = 0;
    long long coins = 0;
    bool botDone = false;
};

WebGame* g_game = nullptr;

void Fatal(const std::string& message) {
    Backends::WebPlatform::ReportFatal(message);
}

// The private folder this page may write: the browser's saves when this tab owns them and they were
// read; nothing otherwise, as a second game on the same folder does on the desktop.
std::string SavesFolder() {
    const int lock = trimline_page_saves_lock();
    if (lock == 0) {
        Engine::Log::Error("APP: another tab of Trimline is open in this browser; this tab saves nothing");
        trimline_page_notice("Trimline is open in another tab: this tab saves nothing.");
        return {};
    }
    if (!trimline_page_saves_loaded()) {
        char error[256] = {};
        trimline_page_saves_load_error(error, static_cast<int>(sizeof error));
        // Saving over what could not be read would put a fresh game in the place of the player's
        // progress the next time the browser's storage answers.
        Engine::Log::Error(
            "APP: the saves cannot be read from this browser's storage ({}); this run saves "
            "nothing, so that they are not overwritten",
            *error ? error : "no reason given");
        trimline_page_notice("Your progress cannot be read in this browser: this visit saves nothing.");
        return {};
    }
    if (lock < 0)
        Engine::Log::Warning(
            "APP: this browser has no Web Locks; a second tab of the game would save over this one");
    char folder[256] = {};
    trimline_page_saves_folder(folder, static_cast<int>(sizeof folder));
    return folder;
}

// The bot's line per level and its summary, as `--headless --autoplay` prints them.
void StartBot(WebGame& game) {
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = game.options.seed;
    settings.skill = game.options.skill;
    settings.tapsPerSecond = game.options.tapsPerSecond;
    settings.levels = game.options.levels;
    game.pointer = std::make_unique<PagePointer>(*game.platform);
    game.bot = std::make_unique<Ostrel::Autoplay::AutoplayBot>(*game.runtime, *game.pointer, settings);
    game.bot->onLevelEnd = [&game](const Ostrel::Autoplay::LevelReport& r) {
        game.victories += r.won ? 1 : 0;
        game.coins += r.coins;
        std::printf("%s\n", r.Line().c_str());
        std::fflush(stdout);
    };
    game.platform->SetBeforeFrame([&game] {
        if (game.botDone)
            return;
        if (!game.bot->Finished()) {
            game.bot->BeforeFrame();
            return;
        }
        game.botDone = true;
        auto* manager = Ostrel::Managers::GameManager::Instance();
        const int level = manager ? manager->GetCurrentLevel() : 0;
        std::printf("autoplay: %d levels played, %d won, %lld coins earned, next level %d\n",
                    game.bot->LevelsReported(), game.victories, game.coins, level);
        std::fflush(stdout);
        if (Ostrel::SaveServices::StateProvider::LastSaveFailed())
            Engine::Log::Error("AUTOPLAY: the last save failed; next level {} is not saved", level);
        // Past its levels the bot lets go and the player has the game, on the real clock.
        if (!game.options.fixedStep)
            game.platform->Clock().SetFixedStep(std::nullopt, emscripten_get_now());
    });
}

int Start(int argc, char** argv) {
    CLI::App app{"Trimline in a browser"};
    app.allow_extras();
    WebAppOptions& o = g_game->options;
    auto* bot = app.add_flag("--bot", o.bot, "The autoplay bot plays and prints a line per level");
    auto* levels = app.add_option("--levels", o.levels, "Bot: levels to play")
                       ->transform(AppOptions::WholeCheck(1, 1000000, "COUNT"));
    auto* skill =
        app.add_option("--skill", o.skill, "Bot: how often it judges hair and obstacles right (0 to 1)")
            ->check(AppOptions::NumberCheck(0.0, true, 1.0, "CHANCE", true));
    auto* tapRate = app.add_option("--tap-rate", o.tapsPerSecond, "Bot: taps a second in the race")
                        ->check(AppOptions::NumberCheck(0.0, false, 100.0, "RATE", true));
    app.add_option("--frame-seconds", o.frameSeconds, "Bot: game seconds per frame")
        ->check(AppOptions::NumberCheck(0.0, false, 1.0, "SECONDS"));
    app.add_option("--fixed-step", o.fixedStep, "Each frame moves the game on by this many seconds")
        ->check(AppOptions::NumberCheck(0.0, false, 1.0, "SECONDS"));
    app.add_option("--seed", o.seed, "Seed of the random source")
        ->transform(AppOptions::WholeCheck(0, std::numeric_limits<std::uint64_t>::max(), "SEED"));
    app.add_option("--language", o.language, "Play in this language: EN, RU, CN, JP, DE, PT, or a locale")
        ->transform(AppOptions::LanguageOption);
    app.add_option("--fonts", o.fonts, "Font files, ':'-separated, in order of preference");
    app.add_option("--ads", o.ads, "The local ad network's behaviour for this run (as the desktop's --ads)")
        ->check([](const std::string& value) {
            Services::LocalAdSettings scratch;
            return Services::ApplyAdsOverrides(value, scratch);
        });
    app.add_option("--data", o.dataDir, "Designer data folder in the page's file system");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        Fatal(std::string("APP: the page's options cannot be used: ") + e.what());
        return 2;
    }
    for (const std::string& extra : app.remaining())
        Engine::Log::Warning("APP: \"{}\" is no option of the game in a browser; it is left out", extra);
    for (const CLI::Option* botOnly : {levels, skill, tapRate})
        if (botOnly->count() > 0 && !o.bot)
            Engine::Log::Warning("APP: {} is for the bot and does nothing without --bot",
                                 botOnly->get_name());
    (void)bot;

    const std::string privateDir = SavesFolder();
    if (privateDir.empty())
        Engine::Log::Info("APP: data from {}, nothing saved", o.dataDir);
    else
        Engine::Log::Info("APP: data from {}, saves in {}", o.dataDir, privateDir);

    Backends::WebOptions web;
    const Backends::PageFonts fonts = Backends::PageFonts::FromList(o.fonts);
    web.fonts = fonts.body;
    web.displayFont = fonts.display;
    web.heavyFonts = fonts.heavy;
    web.language = o.language;
    // The bot plays on the game clock of the headless autoplay, one step a frame, so that it plays the
    // same levels for the same seed.
    web.fixedStepSeconds =
        o.fixedStep ? o.fixedStep : (o.bot ? std::optional<double>(o.frameSeconds) : std::nullopt);
    std::string error;
    g_game->platform = Backends::WebPlatform::Create(web, error);
    if (!g_game->platform) {
        Fatal("WEB: " + error);
        return 1;
    }
    // A tab that does not own the saves never copies its folder over them.
    g_game->platform->Saves().SetEnabled(!privateDir.empty());
    Engine::RuntimeOptions ro;
    ro.dataFolder = o.dataDir;
    ro.privateFolder = privateDir;
    ro.seed = o.seed;
    // The visit's replay stays in the page's memory (Module.trimlineReplay() hands it out): in the
    // saves folder it would be copied to the browser's storage with every save, growing each time.
    Replay::PendingRecording pending =
        Replay::PrepareRecording({o.dataDir, privateDir, "", o.seed, "web", o.ads, !o.bot, "/visit"});
    g_game->runtime = std::make_unique<Engine::Runtime>(*g_game->platform, ro);
    Engine::Runtime& runtime = *g_game->runtime;
    g_game->platform->Attach(runtime);
    g_game->recorder = Replay::StartRecording(runtime, std::move(pending));
    Replay::Recorder* recorder = g_game->recorder.get();
    // As the desktop's window does, an advert waits for the player's close (nothing runs on threads
    // here: the ad network moves on with the frames); the bot's close by themselves, as headless.
    Services::InstallPlatformServices(runtime, {!o.bot, o.ads},
                                      recorder ? recorder->ServiceOptions() : Services::ServiceReplayOptions{});
    if (recorder)
        recorder->TapServices();
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    if (!Ostrel::AddBuildScenes(runtime)) {
        Fatal("APP: the game's scenes cannot be read (the error is above)");
        return 1;
    }
    if (recorder)
        recorder->PendingHeader().startScene = o.bot ? Ostrel::GameSceneIndex(runtime) : 0;
    // The bot starts at the game scene, past the privacy window, and accepts nothing for anyone.
    runtime.LoadScene(o.bot ? Ostrel::GameSceneIndex(runtime) : 0);
    if (runtime.SceneBuildFailed()) {
        Fatal("APP: the designer data cannot be used (the error is above); stopping");
        return 1;
    }
    if (o.bot)
        StartBot(*g_game);
    g_game->platform->Run(runtime);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_game = new WebGame();
    try {
        return Start(argc, argv);
    } catch (const std::exception& e) {
        Fatal(std::string("APP: the game cannot start: ") + e.what());
    } catch (...) {
        Fatal("APP: the game cannot start: an unknown error");
    }
    return 1;
}
