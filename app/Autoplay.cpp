/*
 * Plays a number of levels without a window: the bot's touches go into a headless platform, which
 * is stepped frame by frame until the bot has finished, the runtime quits or a level takes too
 * long. The recording is prepared before the runtime exists and started on it, then the services,
 * game types and scenes are put in place before the first scene is loaded. In the loop the bot
 * acts first and the frame follows. Its level reports feed two running totals for the closing
 * summary. The status tells a failed set-up (1), a stuck bot (2) and a failed last save (3) apart.
 */
#include "app/Autoplay.hpp"

#include <cstdio>

#include "app/OutOfMemory.hpp"
#include "app/replay/ReplayRun.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/GameManager.hpp"
#include "game/foundation/StateProvider.hpp"
#include "services/PlatformServices.hpp"

namespace {

// Holds the platform by reference, so the platform must outlive it; RunAutoplay declares the
// platform first.
class PlatformPointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit PlatformPointer(Backends::HeadlessPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.PointerDown(at); }
    void PointerUp(glm::vec2 at) override { _platform.PointerUp(at); }
    void Back() override { _platform.PressBack(); }

private:
    Backends::HeadlessPlatform& _platform;
};

// No level, tutorial included, takes this long at the shipped speeds; past it the bot is stuck.
constexpr double kMaxGameSecondsPerLevel = 900.0;

}  // namespace

int RunAutoplay(const AutoplayOptions& o) {
    Replay::RecordSettings recording{o.dataDir, o.privateDir, o.record, o.seed, "autoplay", o.ads, false};
    recording.privateReadOnly = o.privateReadOnly;
    Replay::PendingRecording pending = Replay::PrepareRecording(recording);
    Backends::HeadlessPlatform platform;
    Engine::RuntimeOptions ro;
    ro.dataFolder = o.dataDir;
    ro.privateFolder = o.privateDir;
    ro.privateFolderReadOnly = o.privateReadOnly;
    ro.seed = o.seed;
    Engine::Runtime runtime(platform, ro);
    auto recorder = Replay::StartRecording(runtime, std::move(pending));
    // The false here must agree with the last value of the record settings above, which tells the
    // recording whether the adverts are threaded.
    Services::InstallPlatformServices(runtime, {false, o.ads},
                                      recorder ? recorder->ServiceOptions() : Services::ServiceReplayOptions{});
    if (recorder) recorder->TapServices();
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    if (!Ostrel::AddBuildScenes(runtime)) return 1;
    if (recorder) recorder->PendingHeader().startScene = Ostrel::GameSceneIndex(runtime);
    App::StopOnOutOfMemory([&] { runtime.LoadScene(Ostrel::GameSceneIndex(runtime)); });
    if (runtime.SceneBuildFailed()) {
        Engine::Log::Error("AUTOPLAY: the designer data cannot be used (the error is above); stopping");
        return 1;
    }

    PlatformPointer pointer(platform);
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = o.seed;
    settings.skill = o.skill;
    settings.tapsPerSecond = o.tapsPerSecond;
    settings.levels = o.levels;
    Ostrel::Autoplay::AutoplayBot bot(runtime, pointer, settings);
    int victories = 0;
    long long coins = 0;
    // Called as each level ends. The totals are captured by reference, and the flush shows the
    // line at once even when the output goes to a pipe.
    bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport& r) {
        victories += r.won ? 1 : 0;
        coins += r.coins;
        std::printf("%s\n", r.Line().c_str());
        std::fflush(stdout);
    };

    double lastEnd = 0.0;
    int lastReported = 0;
    while (!bot.Finished() && !runtime.IsQuitting()) {
        App::StopOnOutOfMemory([&] {
            bot.BeforeFrame();
            platform.Step(runtime, o.frameSeconds);
        });
        // Each newly reported level restarts the allowance. With the default 1/60 s frame, 900 s
        // come to 54000 frames without a level's end.
        if (bot.LevelsReported() != lastReported) {
            lastReported = bot.LevelsReported();
            lastEnd = runtime.GetTime().RealTime();
        }
        if (runtime.GetTime().RealTime() - lastEnd > kMaxGameSecondsPerLevel) {
            Engine::Log::Error("AUTOPLAY: no level ended within {} s; the bot is stuck at level {}", kMaxGameSecondsPerLevel,
                               Ostrel::Managers::GameManager::Instance() ? Ostrel::Managers::GameManager::Instance()->GetCurrentLevel() : 0);
            if (recorder) {
                recorder->Finish();
                Engine::Log::Error("AUTOPLAY: the stuck run's replay is kept at {} (attach it to the bug report)",
                                   recorder->File().string());
            }
            return 2;
        }
    }
    // Quitting comes before the recorder is finished and before LastSaveFailed is asked, so both
    // take in whatever quitting does.
    runtime.Quit();
    if (recorder) recorder->Finish();
    const int level = Ostrel::Managers::GameManager::Instance() ? Ostrel::Managers::GameManager::Instance()->GetCurrentLevel() : 0;
    std::printf("autoplay: %d levels played, %d won, %lld coins earned, next level %d\n", bot.LevelsReported(), victories,
                coins, level);
    if (Ostrel::SaveServices::StateProvider::LastSaveFailed()) {
        Engine::Log::Error("AUTOPLAY: the last save failed; next level {} is not saved", level);
        return 3;
    }
    return 0;
}
