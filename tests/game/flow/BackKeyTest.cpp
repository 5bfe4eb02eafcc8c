// The back key in every screen of the shipped game, headless: each row brings the game to one screen
// and says what one press of the engine's back input does there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/analytics/OstrelFirebaseAnalytics.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "services/PlatformServices.hpp"
#include "services/ads/LocalAdNetwork.hpp"

namespace fs = std::filesystem;

namespace {

// Carries the bot's touches into the headless platform, so autoplay enters the game by the same
// two calls that Tap uses. It holds only a reference, so the platform must outlive it.
class Pointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit Pointer(Backends::HeadlessPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.PointerDown(at); }
    void PointerUp(glm::vec2 at) override { _platform.PointerUp(at); }

private:
    Backends::HeadlessPlatform& _platform;
};

// The shipped game past the tutorial (or at the privacy gate), on a private folder of its own.
struct BackWorld {
    // The member order matters: destruction runs backwards, so the bot, built on the runtime and
    // the pointer, goes before both, and the platform goes last.
    fs::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Pointer> pointer;
    std::unique_ptr<Ostrel::Autoplay::AutoplayBot> bot;

    // The process id in the folder name keeps test processes running side by side apart. The save
    // is written here and not in Start, so a second Start on the same world finds what the first
    // run left.
    explicit BackWorld(const std::string& name) {
        folder = fs::temp_directory_path() / ("trimline-back-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string save = *Engine::ReadFile(fs::path(TRIMLINE_TEST_FIXTURES) / "save" / "FreshInstall.json");
        const std::string from = "\"IsPassed\": false";
        // The fixture must contain this exact text, because replace throws when find comes back
        // with npos. Only the first match is changed.
        save.replace(save.find(from), from.size(), "\"IsPassed\": true");
        // The unnamed stream closes at the end of the statement, so the whole save is on disk
        // before a runtime opens the folder.
        std::ofstream(folder / "SavesJson.json") << save;
    }
    ~BackWorld() {
        bot.reset();
        runtime.reset();
        fs::remove_all(folder);
        // The run's flags go with it, for whatever runs next in this process.
        Ostrel::Managers::LoadingManager::BeginNewRun();
        Ads::InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
    }
    // Can be called again on the same world for a next run, once the old runtime has been reset.
    // The flags cleared first are static and would otherwise carry over from the previous run.
    void Start(const std::string& ads = "fill=0", bool gate = false) {
        Ostrel::Managers::LoadingManager::BeginNewRun();
        Ads::InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 7});
        Services::InstallPlatformServices(*runtime, {false, ads});
        // The acceptance has to be in the preferences before the scene loads. A gate row leaves it
        // unset and loads scene 0; the other rows go straight to the game scene.
        if (!gate)
            runtime->GetPreferences().SetInt(
                Ostrel::Analytics::OstrelFirebaseAnalytics::PrivacyPolicyAcceptedKey, 1);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        ASSERT_TRUE(Ostrel::AddBuildScenes(*runtime));
        runtime->LoadScene(gate ? 0 : Ostrel::GameSceneIndex(*runtime));
        Run(gate ? 0.1 : 3.2);  // past the first loading screen
    }
    // Advances in frames of 0.02 s, so Run(0.02) is exactly one frame. It stops as soon as the
    // runtime is quitting, which lets Back and Tap be used on presses that end the game.
    void Run(double seconds) {
        for (double t = 0.0; t < seconds && !runtime->IsQuitting(); t += 0.02) {
            // The bot acts before the step, so its touches are already with the platform when the
            // frame runs.
            if (bot)
                bot->BeforeFrame();
            platform.Step(*runtime, 0.02);
        }
    }
    // The bot plays until `reached` (at most a minute of real time), then lets go.
    bool PlayUntil(const std::function<bool()>& reached) {
        // The pointer may be replaced here because no bot is alive between calls: each call drops
        // its own before returning.
        pointer = std::make_unique<Pointer>(platform);
        Ostrel::Autoplay::BotSettings settings;
        settings.skill = 1.0f;
        settings.levels = 100;
        bot = std::make_unique<Ostrel::Autoplay::AutoplayBot>(*runtime, *pointer, settings);
        // The limit counts stepped frames, about 3000 of 0.02 s, whatever the game's time scale
        // is. The condition is tested before each frame, so play stops right after the frame that
        // first meets it.
        for (double t = 0.0; t < 60.0 && !reached(); t += 0.02)
            Run(0.02);
        // With the bot gone, later frames carry only the test's own input, and the back press is
        // not mixed with touches from play.
        bot.reset();
        // Asking again counts a condition met on the very last frame, and gives false when the
        // time ran out.
        return reached();
    }
    // The press gets one frame to act, so a row's check sees the state right after it and runs
    // further frames itself where an effect takes longer.
    void Back() {
        platform.PressBack();
        Run(0.02);
    }
    Engine::GameObject* At(const std::string& path) const {
        Engine::GameObject* canvas = runtime->Find("Canvas", true);
        Engine::Transform* t = canvas ? canvas->GetTransform().Find(path) : nullptr;
        return t ? &t->GetGameObject() : nullptr;
    }
    // A path that doesn't exist reads the same as a hidden object. A misspelt path would therefore
    // satisfy an EXPECT_FALSE, so pair it with a check that expects the same path to be shown.
    bool Shown(const std::string& path) const {
        const Engine::GameObject* o = At(path);
        return o && o->IsActiveInHierarchy();
    }
    // Press and release fall in separate frames, 0.04 s in all. The centre is worked out once
    // before the press, and the path must lead to an object with a RectTransform, since neither is
    // tested for null.
    void Tap(const std::string& path) {
        const glm::vec2 at = At(path)->GetComponent<Engine::RectTransform>()->GetScreenRect().Center();
        platform.PointerDown(at);
        Run(0.02);
        platform.PointerUp(at);
        Run(0.02);
    }
    Ostrel::Managers::GameManager& Game() const { return *Ostrel::Managers::GameManager::Instance(); }
    // Null when no ads service is installed or it is of another kind. AdvertUp covers that case,
    // so use the result directly only after AdvertUp was true.
    Services::LocalAdNetwork* Network() const {
        return dynamic_cast<Services::LocalAdNetwork*>(runtime->Modules().Find<Services::IAdsService>());
    }
    bool AdvertUp() const { return Network() && Network()->GetShowingAd().has_value(); }
    float TimeScale() const { return runtime->GetTime().TimeScale(); }
    float ToolZ() const {
        return runtime->FindObjectOfType<Ostrel::Game::Player::PlayerMoveController>()
            ->GetGameObject().GetTransform().GetPosition().z;
    }
};

// One screen of the table: reach runs after Start, then the loop presses back once, then check
// runs.
struct Row {
    const char* screen;
    std::string ads = "fill=0";
    bool gate = false;
    std::function<void(BackWorld&)> reach;  // from the first start window
    std::function<void(BackWorld&)> check;  // after one press
};

// Play from the first touch on, the tool running.
void Play(BackWorld& w) {
    w.Tap("Joystick");
    w.Run(0.5);
    // A failed ASSERT leaves only this function, not the row that called it. The loop's
    // HasFatalFailure test is what stops the run afterwards.
    ASSERT_TRUE(w.Shown("InGameWindow"));
}

// Catches a press that did its own job and also fell through to pausing, asking to quit or
// quitting.
void NoNewWindow(BackWorld& w) {
    EXPECT_FALSE(w.Shown("PauseWindow"));
    EXPECT_FALSE(w.Shown("QuitWindow"));
    EXPECT_FALSE(w.runtime->IsQuitting());
}

TEST(BackKey, TheBackKeyInEveryScreenDoesWhatItSays) {
    const Row rows[] = {
        {"start: asks whether to quit", "fill=0", false, [](BackWorld& w) { ASSERT_TRUE(w.Shown("StartWindow")); },
         [](BackWorld& w) {
             EXPECT_TRUE(w.Shown("QuitWindow"));
             // The question opens over the start window, which stays active beneath it.
             EXPECT_TRUE(w.Shown("StartWindow"));
             EXPECT_FALSE(w.runtime->IsQuitting());
         }},
        {"quit question: stays", "fill=0", false, [](BackWorld& w) { w.Back(); },
         [](BackWorld& w) {
             // The row's reach already pressed back once to open the question, so this is the
             // second press: it answers with staying, not with quitting.
             EXPECT_FALSE(w.Shown("QuitWindow"));
             EXPECT_TRUE(w.Shown("StartWindow"));
             EXPECT_FALSE(w.runtime->IsQuitting());
         }},
        {"settings: closes them", "fill=0", false, [](BackWorld& w) {
             w.Tap("StartWindow/Settings");
             ASSERT_TRUE(w.Shown("SettingsWindow"));
         },
         [](BackWorld& w) {
             EXPECT_FALSE(w.Shown("SettingsWindow"));
             EXPECT_TRUE(w.Shown("StartWindow"));
             NoNewWindow(w);
         }},
        {"shop: closes it", "fill=0", false, [](BackWorld& w) {
             w.Tap("StartWindow/Shop");
             w.Run(2.5);  // the shop's reload
             ASSERT_TRUE(w.Shown("ShopWindow"));
         },
         [](BackWorld& w) {
             EXPECT_FALSE(w.Shown("ShopWindow"));
             EXPECT_TRUE(w.Shown("StartWindow"));
             NoNewWindow(w);
         }},
        {"shop during its reload: nothing", "fill=0", false, [](BackWorld& w) {
             w.Tap("StartWindow/Shop");
             // The tap took only two frames, so the reload is still running when back is pressed.
             ASSERT_TRUE(w.Shown("LoadingWindow"));
         },
         [](BackWorld& w) {
             EXPECT_TRUE(w.Shown("ShopWindow"));
             NoNewWindow(w);
         }},
        {"play: pauses", "fill=0", false, Play,
         [](BackWorld& w) {
             EXPECT_TRUE(w.Shown("PauseWindow"));
             EXPECT_EQ(w.TimeScale(), 0.0f);
             const float z = w.ToolZ();
             w.Run(2.0);
             // Exact equality is meant: at a time scale of 0 the position must not change at all
             // over two seconds of frames.
             EXPECT_EQ(w.ToolZ(), z) << "the tool moved on while paused";
             EXPECT_TRUE(w.Shown("PauseWindow"));
         }},
        {"pause: resumes", "fill=0", false, [](BackWorld& w) {
             Play(w);
             w.Back();
             ASSERT_TRUE(w.Shown("PauseWindow"));
         },
         [](BackWorld& w) {
             EXPECT_FALSE(w.Shown("PauseWindow"));
             EXPECT_EQ(w.TimeScale(), 1.0f);
             const float z = w.ToolZ();
             w.Run(0.5);
             EXPECT_GT(w.ToolZ(), z);
         }},
        {"race: pauses it, real time and all", "fill=0", false, [](BackWorld& w) {
             ASSERT_TRUE(w.PlayUntil([&w] { return w.Shown("RaceWindow"); }));
         },
         [](BackWorld& w) {
             EXPECT_TRUE(w.Shown("PauseWindow"));
             EXPECT_EQ(w.TimeScale(), 0.0f);
             // The slow motion runs on real time, so a time scale of 0 alone would not hold it. If
             // the pause failed to stop that clock, the race window would be gone after these 3 s.
             w.Run(3.0);  // twice the race's real-time length
             EXPECT_TRUE(w.Shown("RaceWindow"));
             w.Back();
             EXPECT_FALSE(w.Shown("PauseWindow"));
             // Both bounds count: 0 would mean still paused, and 1 would mean that resuming had
             // thrown the slow motion away.
             EXPECT_GT(w.TimeScale(), 0.0f);
             EXPECT_LT(w.TimeScale(), 1.0f);  // still in the race's slow motion
             // Longer than a whole race of 1.5 s, so it must be over however much was left at the
             // pause.
             w.Run(2.0);
             EXPECT_FALSE(w.Shown("RaceWindow"));
             EXPECT_EQ(w.TimeScale(), 1.0f);
         }},
        {"victory: continues without the extra reward", "fill=0", false, [](BackWorld& w) {
             ASSERT_TRUE(w.PlayUntil([&w] { return w.Shown("VictoryWindow"); }));
             w.Run(3.5);  // its contents fade in, and its decline button comes after them
         },
         [](BackWorld& w) {
             EXPECT_FALSE(w.Shown("VictoryWindow"));
             EXPECT_TRUE(w.Shown("LoadingWindow"));
             // The win moved the level from 1 to 2 before the press; the defeat row below stays at
             // 1.
             EXPECT_EQ(w.Game().GetCurrentLevel(), 2);
             NoNewWindow(w);
         }},
        {"victory before its buttons: nothing", "fill=0", false, [](BackWorld& w) {
             ASSERT_TRUE(w.PlayUntil([&w] { return w.Shown("VictoryWindow"); }));
         },
         [](BackWorld& w) {
             EXPECT_TRUE(w.Shown("VictoryWindow"));
             NoNewWindow(w);
         }},
        {"defeat: tries again", "fill=0", false, [](BackWorld& w) {
             Play(w);
             // One hit far above the hero's health ends the attempt at once, with no need to steer
             // into obstacles.
             w.Game().HeroDamage(100);
             w.Run(0.1);
             ASSERT_TRUE(w.Shown("LoseWindow"));
         },
         [](BackWorld& w) {
             EXPECT_FALSE(w.Shown("LoseWindow"));
             EXPECT_TRUE(w.Shown("LoadingWindow"));
             EXPECT_EQ(w.Game().GetCurrentLevel(), 1);
             NoNewWindow(w);
         }},
        {"advert counting down: nothing", "fill=1,load-fail=0,show-fail=0,latency=0.1,countdown=3,auto-close=-1",
         false, [](BackWorld& w) {
             Play(w);
             w.Game().HeroDamage(100);
             w.Run(0.1);
             w.Tap("LoseWindow/Continue");
             // Polls for up to 300 frames, 6 s, because the advert appears only after its load.
             // The assertion after the loop tells an advert from a timeout.
             for (int i = 0; i < 300 && !w.AdvertUp(); ++i)
                 w.Run(0.02);
             ASSERT_TRUE(w.AdvertUp());
         },
         [](BackWorld& w) {
             EXPECT_TRUE(w.AdvertUp());
             // Half a second more is still well inside the countdown of 3 s, so a late reaction to
             // the press would show here.
             w.Run(0.5);
             NoNewWindow(w);
         }},
        {"advert with its close button: closes it", "fill=1,load-fail=0,show-fail=0,latency=0.1,countdown=1,auto-close=-1",
         false, [](BackWorld& w) {
             Play(w);
             w.Game().HeroDamage(100);
             w.Run(0.1);
             w.Tap("LoseWindow/Continue");
             for (int i = 0; i < 300 && !w.AdvertUp(); ++i)
                 w.Run(0.02);
             // Passes the countdown of 1 s. The advert must still be up afterwards, so that the
             // press is what closes it.
             w.Run(1.5);
             ASSERT_TRUE(w.AdvertUp());
             ASSERT_TRUE(w.Network()->GetShowingAd()->closeAvailable);
         },
         [](BackWorld& w) {
             w.Run(0.1);
             EXPECT_FALSE(w.AdvertUp());
             EXPECT_EQ(w.TimeScale(), 1.0f);
             EXPECT_TRUE(w.Shown("StartWindow"));
             NoNewWindow(w);
         }},
        {"privacy gate: quits", "fill=0", true, [](BackWorld& w) { ASSERT_FALSE(w.runtime->IsQuitting()); },
         [](BackWorld& w) { EXPECT_TRUE(w.runtime->IsQuitting()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        // The row's index names its folder. The world is destroyed at the end of each pass, which
        // clears the static run flags before the next row starts.
        BackWorld w(std::to_string(&row - rows));
        w.Start(row.ads, row.gate);
        row.reach(w);
        // An ASSERT inside reach returns only from that lambda. Without this test the press and
        // the check would run on a screen that was never reached.
        if (testing::Test::HasFatalFailure())
            return;
        w.Back();
        row.check(w);
    }
}

// A switch turned in the settings is saved at once, and the quit question's quit ends the game the
// ordinary way: the next start finds the switch as it was left.
TEST(BackKey, ASwitchTurnedBeforeQuittingIsThereAtTheNextStart) {
    BackWorld w("quit");
    w.Start();
    // Looked up afresh at each use, because the second Start builds a new runtime and a kept
    // pointer would dangle.
    auto settings = [&w] {
        return w.runtime->FindObjectOfType<Ostrel::Managers::GameSettingsSystem::GameSettingsManager>();
    };
    ASSERT_TRUE(settings()->Sounds());
    w.Tap("StartWindow/Settings");
    w.Tap("SettingsWindow/Panel/Sound");
    EXPECT_FALSE(settings()->Sounds());
    EXPECT_TRUE(w.Shown("SettingsWindow/Panel/Sound/Off"));
    EXPECT_FALSE(w.Shown("SettingsWindow/Panel/Sound/On"));
    // The first press closes the settings, the second asks whether to quit.
    w.Back();
    w.Back();
    ASSERT_TRUE(w.Shown("QuitWindow"));
    w.Tap("QuitWindow/Panel/Quit");
    EXPECT_TRUE(w.runtime->IsQuitting());
    // Must come before Start: the assignment there builds the new runtime before it frees the old
    // one, and two would share the folder and the platform.
    w.runtime.reset();
    w.Start();
    EXPECT_FALSE(settings()->Sounds());
    // The switch that was not touched keeps its value, so the saved change is limited to the
    // sound.
    EXPECT_TRUE(settings()->Vibrations());
    // The pause window's switch shows the same saved state.
    w.Tap("Joystick");
    w.Back();
    ASSERT_TRUE(w.Shown("PauseWindow"));
    EXPECT_TRUE(w.Shown("PauseWindow/Panel/Sound/Off"));
    w.Tap("PauseWindow/Panel/Sound");
    EXPECT_TRUE(settings()->Sounds());
    EXPECT_TRUE(w.Shown("PauseWindow/Panel/Sound/On"));
}

}  // namespace
