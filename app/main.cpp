// Trimline: command line and start-up.

#include <CLI/CLI.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/OptionChecks.hpp"
#include "app/OutOfMemory.hpp"
#include "app/replay/ReplayRun.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FolderLock.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/SceneLoader.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/localization/LanguageCodes.hpp"
#include "services/PlatformServices.hpp"
#include "services/ads/AdsConfig.hpp"

#if TRIMLINE_HAS_DESKTOP
#include "backends/desktop/DesktopPlatform.hpp"
#endif

namespace {

// The screenshots are PNG or BMP files, named so: another name would get a picture of another kind.
// With "SECONDS=FILE" the part after '=' is the name.
const CLI::Validator kPictureName(
    [](std::string& value) -> std::string {
        // Without '=' the whole text is the name; otherwise the name starts after the first '='.
        // "2.5=end.PNG" gives "end.PNG", whose extension becomes ".png" below and is accepted.
        const std::string name = value.substr(value.find('=') == std::string::npos ? 0 : value.find('=') + 1);
        std::string ext = std::filesystem::path(name).extension().string();
        // tolower is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII, hence the cast to unsigned char.
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".png" || ext == ".bmp")
            return {};
        return "\"" + name + "\" is not a .png or .bmp file name";
    },
    "FILE.png|FILE.bmp");

using AppOptions::NumberCheck;
using AppOptions::RealFault;
using AppOptions::WholeCheck;

// Seconds of a run: a day at most.
constexpr double kMaxRunSeconds = 86400.0;
const CLI::Validator kRunSeconds = NumberCheck(0.0, true, kMaxRunSeconds, "SECONDS");
// The upper bound is the largest int because the accepted number is stored in Options::frames.
const CLI::Validator kCount = WholeCheck(1, std::numeric_limits<int>::max(), "COUNT");

// "SECONDS=FILE" of --screenshot-at: empty when it is one, else the message; `seconds` gets the time.
std::string ShotFault(const std::string& value, double* seconds = nullptr) {
    // "1.5=a.png" splits at index 3. "5=" is refused because nothing follows the '='. The file's
    // extension is not judged here; the option has kPictureName for that.
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos || eq + 1 == value.size())
        return "\"" + value + "\" is not SECONDS=FILE";
    return RealFault(value.substr(0, eq), 0.0, true, kMaxRunSeconds, false, seconds);
}

// The values of the command line, with the defaults that stand when an option is not typed. The
// parser writes straight into these fields, and main then adjusts the private folder's two fields
// to what the folder lock allows.
struct Options {
    bool headless = false;
    int frames = 600;
    // Tells a typed --frames from the default: headless always stops after `frames`, but the
    // window has a frame limit only when one was asked for.
    bool framesGiven = false;
    double frameSeconds = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string privateDir;
    bool privateReadOnly = false;  // another game holds privateDir: this run reads it and writes nothing
    std::string scene;
    int width = 540;
    int height = 960;
    std::string fonts;
    std::string script;
    std::string screenshot;
    std::vector<std::string> shotsAt;  // "SECONDS=FILE"
    std::optional<double> quitAfter;
    std::optional<double> fixedStep;
    bool bot = false;  // the autoplay bot plays in the window
    // RunWindow reads just the skill, tap rate and levels from this; the seed, folders and adverts
    // of a window run come from the fields of Options itself.
    AutoplayOptions botOptions;
    bool timing = false;
    double timingFrom = 0.0;
    bool noVsync = false;
    std::string language;  // a language tag; empty: the system's
    std::string ads;       // the local ad network's per-run override
    std::string record;    // --record FILE
    std::string replay;    // --replay FILE
};

// The run's recording, read before its runtime is made (runs of a --scene file are not recorded: a
// replay starts from the build's scenes).
Replay::PendingRecording PrepareRecording(const Options& o, const char* source, bool adsThreaded) {
    // The empty recording still goes through StartRecording, so the callers need no branch of
    // their own; they test the recorder for null before using it.
    if (!o.scene.empty())
        return {};
    Replay::RecordSettings settings{o.dataDir, o.privateDir, o.record, o.seed, source, o.ads, adsThreaded};
    settings.privateReadOnly = o.privateReadOnly;
    return Replay::PrepareRecording(settings);
}

// Without a recorder the services get default replay options, so a run that is not recorded goes
// through the same set-up.
Services::ServiceReplayOptions ServiceOptionsOf(Replay::Recorder* recorder) {
    return recorder ? recorder->ServiceOptions() : Services::ServiceReplayOptions{};
}

// The build's scenes from the data, or only the scene file given on the command line.
bool AddScenes(Engine::Runtime& runtime, const Options& o) {
    if (o.scene.empty())
        return Ostrel::AddBuildScenes(runtime);
    const std::filesystem::path file = std::filesystem::absolute(o.scene);
    // The builder runs later, when the scene is loaded, so it keeps its own copy of the path,
    // already made absolute. This is then the only scene added, which is why both kinds of run can
    // load index 0 for it.
    runtime.AddSceneToBuild(file.stem().string(), [file](Engine::Runtime& rt, Engine::Scene& scene) {
        Engine::SceneLoader::LoadScene(rt, scene, file);
    });
    return true;
}

// The first scene could not be built from the designer data: the game would be an empty screen.
int StopOnDesignerData() {
    Engine::Log::Error("APP: the designer data cannot be used (the error is above); stopping");
    return 1;
}

// Copies the options as they are at the call. RunWindow must therefore call it after a replay has
// put its own folder and seed in their place, and main must have settled the private folder
// before.
Engine::RuntimeOptions RuntimeOptionsOf(const Options& o) {
    Engine::RuntimeOptions ro;
    ro.dataFolder = o.dataDir;
    ro.privateFolder = o.privateDir;
    ro.privateFolderReadOnly = o.privateReadOnly;
    ro.seed = o.seed;
    return ro;
}

// Runs a fixed number of frames with no window. The platform is declared before the runtime that
// refers to it, so that it is destroyed after it, and the recording is prepared before either
// exists.
int RunHeadless(const Options& o) {
    Replay::PendingRecording pending = PrepareRecording(o, "headless", false);
    Backends::HeadlessPlatform platform;
    if (!o.language.empty())
        platform.SetSystemLanguage(o.language);
    Engine::Runtime runtime(platform, RuntimeOptionsOf(o));
    auto recorder = Replay::StartRecording(runtime, std::move(pending));
    // The false says that the adverts are not threaded, the same as was given to PrepareRecording
    // above; the two must stay equal for the recording to describe this run.
    Services::InstallPlatformServices(runtime, {false, o.ads}, ServiceOptionsOf(recorder.get()));
    if (recorder)
        recorder->TapServices();
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    if (!AddScenes(runtime, o))
        return 1;
    App::StopOnOutOfMemory([&] { runtime.LoadScene(0); });
    if (runtime.SceneBuildFailed())
        return StopOnDesignerData();
    // One guard covers the whole loop: when memory runs out the process ends inside it, and
    // neither Quit nor Finish below is reached. A game that quits by itself ends the loop before
    // o.frames.
    App::StopOnOutOfMemory([&] {
        for (int i = 0; i < o.frames && !runtime.IsQuitting(); ++i)
            platform.Step(runtime, o.frameSeconds);
    });
    runtime.Quit();
    if (recorder)
        recorder->Finish();
    // The count comes from the runtime and not from o.frames, so a run that quit early reports the
    // frames it really had. Its status is still 0.
    std::printf("headless: ran %d frames (%.2f s of game time), %zu objects in the scene\n",
                static_cast<int>(runtime.GetTime().FrameCount()), runtime.GetTime().GameTime(),
                runtime.ObjectCount());
    return 0;
}

#if TRIMLINE_HAS_DESKTOP
// The bot's touches, as the window's own input.
class WindowPointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit WindowPointer(Backends::DesktopPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.Queue({Engine::InputEvent::Kind::PointerDown, at}); }
    void PointerUp(glm::vec2 at) override { _platform.Queue({Engine::InputEvent::Kind::PointerUp, at}); }
    // Going back has no place on the screen, so the event's position is left at its default.
    void Back() override { _platform.Queue({Engine::InputEvent::Kind::Back, {}}); }

private:
    Backends::DesktopPlatform& _platform;
};

// The options are taken by value because a replay overwrites the folder, seed, adverts, language,
// size and step. The steps are: read the replay if there is one, create the window, build the
// runtime on it, load the first scene, run the frames, then close the recording or check the
// replay's ending.
int RunWindow(Options o, std::chrono::steady_clock::time_point started) {
    // --replay in the window: the recorded run's own seed, screen, save and preferences, and a fixed
    // step that paces the frames as the recording had them (each frame's step is the recorded one).
    std::optional<Replay::ReplayData> replay;
    // Stays empty unless a replay is played; the clean-up at the end goes by that.
    std::filesystem::path scratch;
    if (!o.replay.empty()) {
        replay = Replay::LoadPlayableReplay(o.replay, o.dataDir);
        if (!replay)
            return 1;
        scratch = Replay::ScratchFolderFor(*replay);
        if (scratch.empty())
            return 1;
        // The run reads and writes the scratch folder from here on, which keeps the player's own
        // saves out of it. That is also why main can start a replay without taking the folder
        // lock.
        o.privateDir = scratch.string();
        o.seed = replay->header.seed;
        o.ads = replay->header.ads;
        o.language = replay->header.language;
        o.width = replay->header.screen.x;
        o.height = replay->header.screen.y;
        // The pace is the first recorded frame time above 0, capped at 1 s. Frames of 0, 0.02 and
        // 0.016 s give 0.02; a first positive one of 2.5 s gives 1. With no positive frame it
        // stays at 1/60.
        double step = 1.0 / 60.0;
        for (const auto& f : replay->frames)
            if (f.realSeconds > 0.0) {
                step = std::min(f.realSeconds, 1.0);
                break;
            }
        o.fixedStep = step;
    }
    Backends::DesktopOptions desktop;
    desktop.windowSize = {o.width, o.height};
    desktop.fonts = o.fonts;
    desktop.script = o.script;
    desktop.screenshot = o.screenshot;
    desktop.quitAfterSeconds = o.quitAfter;
    desktop.fixedStepSeconds = o.fixedStep;
    for (const std::string& shot : o.shotsAt) {
        double seconds = 0.0;
        ShotFault(shot, &seconds);  // the option's check has accepted it
        // The cut is at the first '=', as in the option's checks, so "2=a=b.png" saves the frame
        // at 2 s as "a=b.png".
        desktop.shots.push_back({seconds, shot.substr(shot.find('=') + 1)});
    }
    if (o.framesGiven)
        desktop.quitAfterFrames = o.frames;
    desktop.timing = o.timing;
    desktop.timingFromSeconds = o.timingFrom;
    desktop.vsync = !o.noVsync;
    // Taken as the first thing in main, so the time to the first frame includes reading the
    // options and taking the private folder.
    desktop.startedAt = started;
    desktop.language = o.language;
    std::string error;
    auto platform = Backends::DesktopPlatform::Create(desktop, error);
    if (!platform) {
        Engine::Log::Error("WINDOW: {}", error);
        return 1;
    }
    // Kept outside the block below, whose end destroys the player, recorder, bot and runtime while
    // the platform still stands. Only after that is the scratch folder removed and the process
    // ended.
    int status = 0;
    {
        Replay::PendingRecording pending;
        // A replay is not recorded again; `pending` then stays empty, as for a --scene run.
        if (!replay)
            pending = PrepareRecording(o, "window", true);
        Engine::Runtime runtime(*platform, RuntimeOptionsOf(o));
        platform->Attach(runtime);
        WindowPointer pointer(*platform);
        // Declared at this level though it is made only after the scene load: the frame callback
        // refers to it until Run returns. Coming after the runtime and the pointer, it is
        // destroyed before both of them.
        std::unique_ptr<Ostrel::Autoplay::AutoplayBot> bot;
        auto recorder = Replay::StartRecording(runtime, std::move(pending));
        std::unique_ptr<Replay::Player> player;
        Services::ServiceReplayOptions serviceOptions = ServiceOptionsOf(recorder.get());
        if (replay) {
            player = std::make_unique<Replay::Player>(runtime, *replay, nullptr);
            // In a replay the services take their options from the player, in place of those made
            // from the recorder.
            serviceOptions = player->ServiceOptions();
        }
        // A replay uses the threading its recording had. One recorded headless has false there and
        // must keep it in the window, or its adverts would be run in another way than recorded.
        Services::InstallPlatformServices(runtime, {replay ? replay->header.adsThreaded : true, o.ads},
                                          serviceOptions);
        if (recorder)
            recorder->TapServices();
        if (player) {
            // Checked ahead of each frame: once the recorded frames are used up the runtime quits,
            // which lets the window's loop end and the check of the ending begin.
            platform->SetBeforeFrame([&] {
                if (player->Finished())
                    runtime.Quit();
            });
        }
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        if (!AddScenes(runtime, o))
            return 1;
        // This mark and the next one stand on either side of the scene load, so its time can be
        // told from the set-up before it.
        platform->MarkStartStep("runtime");
        App::StopOnOutOfMemory([&] { runtime.LoadScene(0); });
        platform->MarkStartStep("scene load");
        if (runtime.SceneBuildFailed())
            return StopOnDesignerData();
        // main refuses --bot together with --replay, so this callback and the player's are never
        // both set.
        if (o.bot) {
            Ostrel::Autoplay::BotSettings settings;
            settings.seed = o.seed;
            settings.skill = o.botOptions.skill;
            settings.tapsPerSecond = o.botOptions.tapsPerSecond;
            settings.levels = o.botOptions.levels;
            bot = std::make_unique<Ostrel::Autoplay::AutoplayBot>(runtime, pointer, settings);
            // Past its levels the bot lets go and the player has the game.
            platform->SetBeforeFrame([&bot] {
                if (!bot->Finished())
                    bot->BeforeFrame();
            });
        }
        // The guard hands back what Run returns, so the window's status passes through. When
        // memory runs out it does not return at all.
        status = App::StopOnOutOfMemory([&] { return platform->Run(runtime); });
        runtime.Quit();
        if (recorder)
            recorder->Finish();
        if (player) {
            // Compares with the save file in the scratch folder, so it has to come after Quit and
            // before that folder is removed. An empty answer means that the run matched.
            const std::string differs = player->CheckEnding(Replay::SaveFileIn(scratch));
            if (!differs.empty()) {
                Engine::Log::Error("REPLAY: {}: the run went otherwise than recorded: {}", o.replay, differs);
                // Replaces the window's own status, so a script can tell a replay that went
                // differently by the exit status alone.
                status = Replay::kReplayDiffers;
            } else {
                std::printf("replay: %llu frames played in the window, as recorded\n",
                            static_cast<unsigned long long>(player->FramesPlayed()));
            }
        }
        std::printf("window: drew %d frames (%.2f s of game time), %zu objects in the scene\n",
                    static_cast<int>(runtime.GetTime().FrameCount()), runtime.GetTime().GameTime(),
                    runtime.ObjectCount());
    }
    if (!scratch.empty()) {
        std::error_code ec;
        // The form with an error code does not throw: a folder that cannot be removed is left
        // behind, and the run's status stays as it was.
        std::filesystem::remove_all(scratch, ec);
    }
    // The runtime is gone: every save is written and its files are closed. What is left (the window,
    // the GL context, SDL, the fonts, the libraries' own state) the system lets go of at once when the
    // process ends, far quicker than piece by piece. The sanitizer build tears down in order, so that
    // its leak check sees the window's own memory.
#ifndef __SANITIZE_ADDRESS__
    std::fflush(nullptr);
    // _Exit runs no destructors and flushes no streams; the flush just above is what brings the
    // printed summary out when the output is a file or a pipe.
    std::_Exit(status);
#endif
    // Reached only in the sanitizer build, where the platform is destroyed on the way out.
    return status;
}

// Either variable is enough, and one that is set but empty counts as missing. No connection is
// tried, so creating the window can still fail afterwards; RunWindow then returns 1 and does not
// fall back to headless.
bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
#endif

// One game at a time writes a private data folder: a second one on the same folder would lose the
// first one's progress. The second reads the folder (the accepted privacy policy, the progress) and
// writes nothing there; a folder that cannot be used at all is not read either.
void TakePrivateFolder(Engine::FolderLock& lock, std::string& privateDir, bool& readOnly) {
    // An empty folder already means a run that saves nothing, so there is nothing to lock.
    if (privateDir.empty())
        return;
    std::string error;
    switch (lock.Take(privateDir, &error)) {
        case Engine::FolderLock::Result::Held:
            return;
        case Engine::FolderLock::Result::HeldByOther:
            Engine::Log::Error(
                "APP: another Trimline is running with the private data folder {}; this run saves nothing",
                privateDir);
            readOnly = true;
            return;
        case Engine::FolderLock::Result::Failed:
            // A folder that cannot be made or is not the user's own, or a lock file that is no file:
            // unlocked, the folder would be open to a second game.
            Engine::Log::Error("APP: {}; this run saves nothing", error);
            privateDir.clear();
            return;
    }
}

}  // namespace

// Control goes through the options in a fixed order: a replay first, then the private folder's
// lock, then autoplay, then the window if there is a display, and the headless run for what is
// left. Each branch returns its run's status.
int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // Installed before the options are read, so that it covers the start-up and threads made later
    // too.
    App::StopOutOfMemoryOnTerminate();
    CLI::App app{"Trimline: shave the hairs, jump the bumps."};
    // A refused option's message quotes the player's text: one line, escaped as the logger writes.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return Engine::Log::Escaped(e.what()) + "\nRun with --help for more information.\n";
    });
    Options o;
    // The default folders are filled in before parsing, so that a typed --data or --data-dir
    // simply replaces them.
    o.dataDir = Engine::Resources::DefaultRoot(argv[0], TRIMLINE_DATA_DIR).string();
    o.privateDir = Engine::DefaultPrivateDataFolder().string();
    auto* headless =
        app.add_flag("--headless", o.headless, "Run without a window (the default when there is no display)");
    auto* frames =
        app.add_option("--frames", o.frames, "Frames to run headless; in the window, quit after them")
            ->transform(kCount);
    // Real numbers only need a check, as NumberCheck leaves the text alone. Whole numbers go
    // through transform, because WholeCheck rewrites the text that is then stored.
    app.add_option("--frame-seconds", o.frameSeconds, "Real seconds per headless frame")
        ->check(NumberCheck(0.0, false, 1.0, "SECONDS"));
    app.add_option("--seed", o.seed, "Seed of the random source")
        ->transform(WholeCheck(0, std::numeric_limits<std::uint64_t>::max(), "SEED"));
    app.add_option("--data", o.dataDir, "Designer data folder")->check(CLI::ExistingDirectory);
    app.add_option("--data-dir", o.privateDir, "Private data folder for saves and preferences");
    app.add_option("--scene", o.scene, "Run this scene file instead of the build's scenes")
        ->check(CLI::ExistingFile);
    auto* width = app.add_option("--width", o.width, "Window width (default 540)")
                      ->transform(WholeCheck(64, 16384, "SIZE"));
    auto* height = app.add_option("--height", o.height, "Window height (default 960)")
                       ->transform(WholeCheck(64, 16384, "SIZE"));
    // The window's own options mean nothing headless: asked for together, the command is refused.
    auto* fonts = app.add_option("--fonts", o.fonts,
                                 "Font files, ':'-separated, in order of preference (else $TRIMLINE_FONTS)")
                      ->excludes(headless);
    auto* script = app.add_option("--script", o.script, "Play the scripted input of this file")
                       ->check(CLI::ExistingFile)
                       ->excludes(headless);
    auto* screenshot =
        app.add_option("--screenshot", o.screenshot, "Save the last frame as this .png or .bmp file")
            ->check(kPictureName)
            ->excludes(headless);
    auto* quitAfter =
        app.add_option("--quit-after", o.quitAfter, "Quit after this many seconds in the window")
            ->check(kRunSeconds);
    auto* timing =
        app.add_flag("--timing", o.timing, "Print the time to the first frame and the frame times");
    auto* noVsync = app.add_flag("--no-vsync", o.noVsync, "Draw frames as fast as they come");
    auto* timingFrom =
        app.add_option("--timing-from", o.timingFrom,
                       "Window: --timing counts the frame times from this many seconds of the run on")
            ->check(kRunSeconds)
            ->needs(timing);
    // These were added without an excludes of their own; the loop gives them the same rule as the
    // options around them.
    for (CLI::Option* windowOnly : {width, height, quitAfter, timing, noVsync, timingFrom})
        windowOnly->excludes(headless);
    // Both checks are given the whole text: ShotFault judges the time before '=' and kPictureName
    // the file name after it.
    auto* shotsAt =
        app.add_option("--screenshot-at", o.shotsAt,
                       "Window: save the frame at SECONDS of the run as FILE (.png or .bmp); may be repeated")
            ->type_name("SECONDS=FILE")
            ->check([](const std::string& value) { return ShotFault(value); })
            ->check(kPictureName)
            ->excludes(headless);
    auto* fixedStep =
        app.add_option("--fixed-step", o.fixedStep,
                       "Window: each frame moves the game on by this many seconds, and the script and "
                       "--quit-after follow that clock (a run that repeats frame for frame)")
            ->check(NumberCheck(0.0, false, 1.0, "SECONDS"))
            ->excludes(headless);
    auto* botFlag =
        app.add_flag("--bot", o.bot, "Window: the autoplay bot plays (--skill, --tap-rate, --levels)")
            ->excludes(headless);
    const CLI::Option* const windowOnlyOptions[] = {fonts,      script,  screenshot, shotsAt,
                                                    width,      height,  quitAfter,  timing,
                                                    timingFrom, noVsync, fixedStep,  botFlag};
    app.add_option(
           "--language", o.language,
           "Play in this language instead of the system's: EN, RU, CN, JP, DE, PT, or a locale (ko, zh_TW)")
        ->transform([](std::string value) {
            std::string tag = OstrelTools::LanguageTagOfOption(value);
            // A ValidationError is one of CLI11's parse errors, so throwing it here ends in the
            // same message and exit as any other refused option.
            if (tag.empty())
                throw CLI::ValidationError("\"" + value + "\" is neither a language code nor a locale");
            return tag;
        });
    app.add_option("--ads", o.ads,
                   "The local ad network's behaviour for this run: \"fill=0.5,latency=1.5,load-fail=0.1,"
                   "show-fail=0.2,skip=0.2,duplicate-close=0.1,countdown=5,auto-close=1,seed=3\"")
        ->check([](const std::string& value) {
            // The parsed settings are thrown away: only the message is wanted, empty when the text
            // is good. The text itself is kept in o.ads and handed to the services later.
            Services::LocalAdSettings scratch;
            return Services::ApplyAdsOverrides(value, scratch);
        });
    app.add_option("--record", o.record,
                   "Keep this run's replay in FILE (else every run keeps one in the private folder's replays/)");
    auto* replayOption =
        app.add_option("--replay", o.replay,
                       "Play the replay FILE again (headless, or in the window) and check that it comes out as "
                       "recorded");
    // The parser writes the bot's options here, so this must live until parsing is done. Both
    // --autoplay and the window's --bot take their values from it.
    AutoplayOptions autoplay;
    bool autoplayOn = false;
    auto* autoplayFlag = app.add_flag("--autoplay", autoplayOn,
                                      "Headless: the bot plays the game and prints a line per level");
    // --autoplay runs without a window even when --headless is not typed, so excluding --headless
    // alone would let these options through.
    for (CLI::Option* windowOnly : {fonts, script, screenshot, shotsAt, width, height, quitAfter, timing,
                                    timingFrom, noVsync, fixedStep, botFlag})
        windowOnly->excludes(autoplayFlag);
    // The bot's options need the bot, headless or in the window.
    auto* levels = app.add_option("--levels", autoplay.levels, "Autoplay: levels to play")
                       ->transform(WholeCheck(1, 1000000, "COUNT"));
    auto* skill = app.add_option("--skill", autoplay.skill,
                                 "Autoplay: how often the bot judges hair and obstacles right (0 to 1)")
                      ->check(NumberCheck(0.0, true, 1.0, "CHANCE", true));
    // Read as a float because the option is one: 1e-60 is above 0 as a double, but a float could
    // only hold it as 0.
    auto* tapRate =
        app.add_option("--tap-rate", autoplay.tapsPerSecond, "Autoplay: taps a second in the race")
            ->check(NumberCheck(0.0, false, 100.0, "RATE", true));
    // This macro returns from main on --help or a refused option, so nothing below, the folder
    // lock included, has happened by then.
    CLI11_PARSE(app, argc, argv);
    // Checked by hand because one of the two flags is enough, while naming both as needs of an
    // option would demand them together.
    for (const CLI::Option* botOnly : {levels, skill, tapRate})
        if (botOnly->count() > 0 && !autoplayOn && !o.bot) {
            std::fprintf(stderr, "%s requires --autoplay or --bot\n", botOnly->get_name().c_str());
            // Uses CLI11's own exit code, so this refusal looks to a script like those made by the
            // parser.
            return static_cast<int>(CLI::ExitCodes::RequiresError);
        }
    // Copied before the seed, folders and frame time are filled in below, so those fields of
    // botOptions keep their defaults.
    o.botOptions = autoplay;
    if (replayOption->count() > 0) {
        if (autoplayOn || o.bot || !o.record.empty() || !o.scene.empty()) {
            std::fprintf(stderr, "--replay plays a recorded run: it takes no --autoplay, --bot, --record or --scene\n");
            return static_cast<int>(CLI::ExitCodes::ExcludesError);
        }
#if TRIMLINE_HAS_DESKTOP
        // A replay is shown in the window when there is a display and --headless was not asked
        // for; otherwise it is played headless below.
        if (!o.headless && DisplayAvailable())
            return RunWindow(o, started);
#endif
        return Replay::PlayHeadless(o.replay, o.dataDir);
    }
    // Declared at main's own level so that it lasts through the whole run; inside a helper it
    // would be destroyed before the game started.
    Engine::FolderLock folderLock;
    // May empty the folder or mark it read-only, so it has to come before both values are copied
    // for autoplay and before the messages that name the folder.
    TakePrivateFolder(folderLock, o.privateDir, o.privateReadOnly);
    if (autoplayOn) {
        autoplay.seed = o.seed;
        autoplay.frameSeconds = o.frameSeconds;
        autoplay.dataDir = o.dataDir;
        autoplay.privateDir = o.privateDir;
        autoplay.privateReadOnly = o.privateReadOnly;
        autoplay.ads = o.ads;
        autoplay.record = o.record;
        // Keeps the lines below a warning off the console, so that the bot's line per level stands
        // out.
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Warning);
        return RunAutoplay(autoplay);
    }
    // Asks whether the option was typed, not what it holds: "--frames 600" equals the default and
    // still limits the window.
    o.framesGiven = frames->count() > 0;
    if (o.privateDir.empty())
        Engine::Log::Info("APP: data from {}, nothing saved", o.dataDir);
    else if (o.privateReadOnly)
        Engine::Log::Info("APP: data from {}, saves read from {}, nothing saved", o.dataDir, o.privateDir);
    else
        Engine::Log::Info("APP: data from {}, saves in {}", o.dataDir, o.privateDir);
#if TRIMLINE_HAS_DESKTOP
    if (!o.headless) {
        if (DisplayAvailable())
            return RunWindow(o, started);
        Engine::Log::Info("APP: no display (DISPLAY and WAYLAND_DISPLAY are not set); running headless");
    }
#else
    (void)started;
#endif
    // With --headless or --autoplay the parser has already refused these options. What gets here
    // is a run that became headless by itself, for want of a display or of a desktop build, so
    // they are only warned about.
    for (const CLI::Option* windowOnly : windowOnlyOptions)
        if (windowOnly->count() > 0)
            Engine::Log::Warning("APP: {} is for the window and does nothing in this headless run",
                                 windowOnly->get_name());
    return RunHeadless(o);
}
