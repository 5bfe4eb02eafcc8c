#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "FlowTestSupport.hpp"
#include "engine/core/FileUtil.hpp"
#include "game/foundation/GameKeys.hpp"

namespace {

using FlowTest::FlowWorld;

// With health 3 the expected order is damage, damage, damage, over: the fatal hit raises its
// damage event too, and the game over follows once. Health 1 covers the case where the first hit
// is already the last.
TEST(GameManager, HealthDamageAndDefeat) {
    for (int health : {1, 3}) {
        FlowWorld w("health");
        // Has to come before Start(), since the health is copied into the common data while the
        // scene is built.
        w.heroHealth = health;
        w.Start();
        std::vector<std::string> events;
        w.game->HeroDamageEvent += [&] { events.push_back("damage"); };
        w.game->GameOverEvent += [&] { events.push_back("over"); };
        for (int i = 0; i < health; ++i) w.game->HeroDamage(1);
        std::vector<std::string> expected(static_cast<std::size_t>(health), "damage");
        expected.push_back("over");  // the defeat test comes after the damage event
        EXPECT_EQ(events, expected) << health;
        EXPECT_EQ(w.Clips().back(), "defeat");
        w.game->StartGame();  // a new attempt restores full health
        EXPECT_EQ(w.game->GetCurrentHealth(), health);
    }
}

// A row of obstacles hit together lands hits after health reached 0: the defeat is heard once, not
// once a hit piled on itself.
TEST(GameManager, HitsAfterTheDefeatDoNotPlayItAgain) {
    FlowWorld w("defeatonce");
    w.heroHealth = 1;
    w.Start();
    w.platform.ClearRecords();
    for (int i = 0; i < 4; ++i) w.game->HeroDamage(1);
    EXPECT_EQ(w.Clips(), std::vector<std::string>{"defeat"});
    w.game->StartGame();
    w.game->HeroDamage(1);  // the next attempt's defeat is heard again
    EXPECT_EQ(w.Clips(), (std::vector<std::string>{"defeat", "start", "defeat"}));
}

// Within the grace after a hit a further obstacle takes no life; once it has passed one does again. A
// grace of 0 keeps the rule of a life for every obstacle touched.
TEST(GameManager, AGraceAfterAHitSparesTheNextObstaclesLives) {
    struct Case {
        float grace;
        int livesAfterARowOfThree;  // three hits in three frames
        int livesAfterOneMore;      // a fourth hit 0.7 s later
    };
    for (const Case c : {Case{0.0f, 0, 0}, Case{0.5f, 4, 3}, Case{1.0f, 4, 4}}) {
        SCOPED_TRACE(c.grace);
        FlowWorld w("grace");
        w.heroHealth = 5;
        w.hitGrace = c.grace;
        w.Start();
        w.game->StartGame();
        int damages = 0;
        w.game->HeroDamageEvent += [&] { ++damages; };
        for (int i = 0; i < 3; ++i) {
            w.game->HeroDamage(1);
            w.Step();
        }
        EXPECT_EQ(w.game->GetCurrentHealth(), c.grace > 0 ? c.livesAfterARowOfThree : 2);
        w.RunFor(0.7);
        w.game->HeroDamage(1);
        EXPECT_EQ(w.game->GetCurrentHealth(), c.grace > 0 ? c.livesAfterOneMore : 1);
        EXPECT_EQ(damages, 5 - w.game->GetCurrentHealth()) << "every life taken is one damage event";
        // A new attempt starts without a grace running.
        w.game->StartGame();
        w.game->HeroDamage(1);
        EXPECT_EQ(w.game->GetCurrentHealth(), 4);
    }
}

TEST(GameManager, StartAndWinPlayTheirSoundsAndRaceEndPassesTheFill) {
    FlowWorld w("sounds");
    w.Start();
    w.game->StartGame();
    w.game->GameWin();
    EXPECT_EQ(w.Clips(), (std::vector<std::string>{"start", "winner"}));

    w.race->ShowWindow();
    w.race->progressBarFill->SetFillAmount(0.35f);
    // Lies outside the range of a fill, so a handler that never ran cannot pass for one that got
    // 0.35.
    float seen = -1.0f;
    bool shownDuringHandlers = false;
    w.game->RaceRoadEndEvent += [&](float fill) {
        seen = fill;
        // Sampled inside the handler because the window closes within the same RaceRoadEnd call:
        // handlers still find it open, the caller finds it closed.
        shownDuringHandlers = w.race->IsActiveWindow();
    };
    w.game->RaceRoadEnd();
    EXPECT_FLOAT_EQ(seen, 0.35f);
    EXPECT_TRUE(shownDuringHandlers);
    EXPECT_FALSE(w.race->IsActiveWindow());
}

// Two loads overlap, and each keeps the duration that was valid when it was asked for. Both begin
// at game time 0, so the second (1 s) finishes before the first (2 s), and finishes[0] belongs to
// the later call.
TEST(Loading, EachLoadRaisesAtOnceAndFinishesAfterItsOwnTime) {
    FlowWorld w("twoloads");
    w.Start();
    int loads = 0, levelLoaded = 0;
    std::vector<double> finishes;
    w.loading->LoadLevelEvent += [&] { ++loads; };
    w.game->LevelLoadedEvent += [&] { ++levelLoaded; };
    w.loading->LoadFinishEvent += [&] { finishes.push_back(w.runtime->GetTime().GameTime()); };
    // Without this the first load would count as the one after installation and take 3 s instead
    // of 2 s.
    w.runtime->GetPreferences().SetInt(Ostrel::Data::GameKeys::FIRST_LOAD, 0);
    w.Step(0.0);
    w.loading->LoadLevel();  // the run's first load: 2 s
    w.loading->LoadLevel();  // then a load between levels: 1 s
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(levelLoaded, 2);
    w.RunFor(2.5);
    ASSERT_EQ(finishes.size(), 2u);
    // The tolerance of 0.02 s leaves room for one frame of 1/60 s, about 0.017 s.
    EXPECT_NEAR(finishes[0], 1.0, 0.02);
    EXPECT_NEAR(finishes[1], 2.0, 0.02);
}

TEST(Loading, TheThreeLoadingTimesAcrossRuns) {
    FlowWorld w("durations");
    w.Start();
    EXPECT_FLOAT_EQ(w.loading->GetLoadingDuration(), 3.0f);  // first start after installation
    w.loading->LoadLevel();
    EXPECT_FLOAT_EQ(w.loading->GetLoadingDuration(), 3.0f);  // still: that load has not finished
    // The advert launcher clears the flag when a load finishes.
    w.runtime->GetPreferences().SetInt(Ostrel::Data::GameKeys::FIRST_LOAD, 0);
    EXPECT_FLOAT_EQ(w.loading->GetLoadingDuration(), 1.0f);  // between levels
    // The cleared flag survives the restart, otherwise this would be 3 s again; Start() begins a
    // new run, otherwise it would be 1 s.
    w.Restart();
    EXPECT_FLOAT_EQ(w.loading->GetLoadingDuration(), 2.0f);  // a later run's first load
}

TEST(Loading, TheWindowSweepsItsItemAndResetsWhenHidden) {
    FlowWorld w("window");
    w.Start();
    w.runtime->GetPreferences().SetInt(Ostrel::Data::GameKeys::FIRST_LOAD, 0);
    w.Step(0.0);
    w.loading->LoadLevel();  // 2 s
    EXPECT_TRUE(w.loadingWindow->IsActiveWindow());
    w.RunFor(1.0);
    // The expected x is 200 * progress, measured from zero and not from the item's resting place
    // at -100: half way gives 100, where a blend from -100 to 200 would give 50. One frame of a 2
    // s load moves the item about 1.7, which the tolerance of 2 covers.
    EXPECT_NEAR(w.loadingWindow->progressItem->GetLocalPosition().x, 100.0f, 2.0f);
    w.RunFor(1.0);
    EXPECT_NEAR(w.loadingWindow->GetProgress(), 1.0f, 0.02f);
    EXPECT_NEAR(w.loadingWindow->progressItem->GetLocalPosition().x, 200.0f, 4.0f);
    // A few frames past the 2 s, so that the load has surely finished and the window has closed.
    w.RunFor(0.1);
    EXPECT_FALSE(w.loadingWindow->IsActiveWindow());
    EXPECT_EQ(w.loadingWindow->progressItem->GetLocalPosition(), glm::vec3(-100, 5, 0));
}

// A victory raises the level number at once, but the road changes only with the next load. The
// sector lengths 10, 20 and 30 tell which level was built. The number itself is not held at the
// last level: it reaches 4 while the road stays that of level 3.
TEST(Levels, VictoryAdvancesTheLevelAndTheLastLevelReplays) {
    FlowWorld w("levels");
    w.Start();
    w.loading->LoadLevel();
    EXPECT_FLOAT_EQ(w.road->GetRoadSectors().at(0).SectorLenght, 10.0f);
    w.game->GameWin();
    EXPECT_EQ(w.game->GetCurrentLevel(), 2);
    w.loading->LoadLevel();
    EXPECT_FLOAT_EQ(w.road->GetRoadSectors().at(0).SectorLenght, 20.0f);
    w.game->GameWin();
    w.game->GameWin();
    EXPECT_EQ(w.game->GetCurrentLevel(), 4);
    w.loading->LoadLevel();
    EXPECT_FLOAT_EQ(w.road->GetRoadSectors().at(0).SectorLenght, 30.0f);  // past the last: the last
}

// The saved level as read, and after a victory: the number stops at the 32-bit limit (no signed
// overflow back to the lowest level), and a number below 1 becomes 1.
TEST(Levels, TheSavedLevelStaysBetweenOneAndTheLimit) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int saved;
        int played;
        int afterWin;
    };
    // Each case is the saved number, the level played and the number after a victory. A saved 0 is
    // played as 1 and becomes 2; the limit minus one climbs to the limit, and the limit stays
    // where it is.
    for (const Case c : {Case{5, 5, 6}, Case{kMax - 1, kMax - 1, kMax}, Case{kMax, kMax, kMax}, Case{0, 1, 2},
                         Case{-7, 1, 2}, Case{std::numeric_limits<int>::min(), 1, 2}}) {
        FlowWorld w("level-range");
        // The constructor has just removed the folder, so it is created again here, and the save
        // is written before Start() reads it.
        std::filesystem::create_directories(w.folder);
        std::ofstream(w.folder / "SavesJson.json")
            << R"({"States": {"LevelManager": {"$type": "LevelState, Trimline", "CurrentLevel": )" << c.saved
            << "}}}";
        // Has to exist before Start(), because the warning about a level below 1 is logged while
        // the save is read.
        Engine::LogCapture log;
        w.Start();
        EXPECT_EQ(w.game->GetCurrentLevel(), c.played) << c.saved;
        EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "is below 1; level 1 is played"), c.saved < 1) << c.saved;
        w.game->GameWin();
        EXPECT_EQ(w.game->GetCurrentLevel(), c.afterWin) << c.saved;
        // Saved explicitly, so that the restarted run reads the number after the victory from the
        // file.
        w.levels->Save();
        w.Restart();
        EXPECT_EQ(w.game->GetCurrentLevel(), c.afterWin) << c.saved;
    }
}

// The 1.5 s are real seconds: at scale 0.2 they let only 1.5 * 0.2 = 0.3 s of game time pass.
// Counted in game time, the effect would last 1.5 / 0.2 = 7.5 s and the callback would not have
// come after 1.52 s.
TEST(Settings, SlowMotionRunsOnRealTime) {
    FlowWorld w("slowmo");
    w.Start();
    w.Step(0.0);
    bool ended = false;
    const double game0 = w.runtime->GetTime().GameTime();
    w.settings->SlowMotion(1.5f, 0.2f, [&] { ended = true; });
    EXPECT_FLOAT_EQ(w.runtime->GetTime().TimeScale(), 0.2f);
    w.RunFor(1.49);
    EXPECT_FALSE(ended);
    w.RunFor(0.03);
    EXPECT_TRUE(ended);
    EXPECT_FLOAT_EQ(w.runtime->GetTime().TimeScale(), 1.0f);
    EXPECT_NEAR(w.runtime->GetTime().GameTime() - game0, 0.3, 0.01);
}

// No frame is stepped between the load and the checks, so the pause has to end inside the
// LoadLevel call itself.
TEST(Settings, EveryLoadEndsPauseAndSlowMotion) {
    FlowWorld w("unpause");
    w.Start();
    w.Step(0.0);
    w.settings->Pause();
    EXPECT_TRUE(w.settings->IsGamePaused());
    w.loading->LoadLevel();
    EXPECT_FALSE(w.settings->IsGamePaused());
    EXPECT_FLOAT_EQ(w.runtime->GetTime().TimeScale(), 1.0f);
}

TEST(Settings, SwitchesAreSavedAtOnceAndSilenceSoundAndVibration) {
    FlowWorld w("switches");
    w.Start();
    w.settings->SoundsActive(false);
    w.settings->VibrationsActive(false);
    const std::string file = Engine::ReadFile(w.folder / "SavesJson.json").value_or("");
    EXPECT_NE(file.find("\"Vibration\": false,\n      \"Sound\": false"), std::string::npos) << file;

    w.platform.ClearRecords();
    w.audio->PlaySound(Ostrel::Managers::AudioSystem::UISounds::Click);
    w.audio->PlaySoundLoop(Ostrel::Managers::AudioSystem::UISounds::RouletteLoop);  // the picker rolls silent
    EXPECT_TRUE(w.platform.AudioLog().empty());
    w.vibration->TriggerLightImpact();
    w.vibration->TriggerHeavyImpact();
    EXPECT_TRUE(w.platform.Vibrations().empty());

    w.Restart();  // kept across runs
    EXPECT_FALSE(w.settings->Sounds());
    EXPECT_FALSE(w.settings->Vibrations());
    w.settings->VibrationsActive(true);  // read at every trigger
    w.vibration->TriggerLightImpact();
    EXPECT_EQ(w.platform.Vibrations().size(), 1u);
}

// The switch silences the loops too: the roulette, the shaving buzz and the music fade out as it goes
// off, nothing starts while it is off, and the music that belongs to the moment comes back with it.
TEST(Settings, TheSoundSwitchSilencesTheLoopsAndTheMusicAndBringsTheMusicBack) {
    using Ostrel::Managers::AudioSystem::UISounds;
    using Kind = Engine::AudioRequest::Kind;
    FlowWorld w("switchloops");
    w.Start();
    auto sounds = std::make_shared<Ostrel::Managers::AudioSystem::SoundResources>(*w.audio->resources.Get());
    sounds->assets.push_back({UISounds::MusicPlay, "music-play", 0.2f});
    sounds->assets.push_back({UISounds::MusicWindows, "music-windows", 0.15f});
    sounds->assets.push_back({UISounds::ShaveLoop, "buzz", 0.3f});
    sounds->musicFadeSeconds = 0.75f;
    w.audio->resources = Engine::Asset<Ostrel::Managers::AudioSystem::SoundResources>(sounds, "test/loops");
    const auto requests = [&] {
        std::vector<std::pair<Kind, std::string>> out;
        for (const auto& r : w.platform.AudioLog()) out.emplace_back(r.kind, r.clip);
        w.platform.ClearRecords();
        return out;
    };
    requests();

    w.audio->PlayMusic(UISounds::MusicWindows);
    w.audio->PlayMusic(UISounds::MusicWindows);  // the same music plays on
    w.audio->PlayMusic(UISounds::MusicPlay);     // the next fades in over it
    w.audio->PlaySoundLoop(UISounds::RouletteLoop);
    w.audio->HairShaved();
    ASSERT_TRUE(w.audio->IsShaving());
    const auto log = w.platform.AudioLog();
    EXPECT_EQ(requests(), (std::vector<std::pair<Kind, std::string>>{{Kind::PlayLoop, "music-windows"},
                                                                     {Kind::Stop, "music-windows"},
                                                                     {Kind::PlayLoop, "music-play"},
                                                                     {Kind::PlayLoop, "roulette"},
                                                                     {Kind::PlayLoop, "buzz"}}));
    EXPECT_FLOAT_EQ(log[1].fadeSeconds, 0.75f);
    EXPECT_FLOAT_EQ(log[2].fadeSeconds, 0.75f);
    EXPECT_FLOAT_EQ(log[2].volume, 0.2f);
    EXPECT_EQ(log[1].source, log[2].source) << "one music source crossfades with itself";
    EXPECT_NE(log[2].source, log[3].source);
    EXPECT_NE(log[3].source, log[4].source);

    w.settings->SoundsActive(false);
    w.Step(0.02);
    EXPECT_EQ(requests(), (std::vector<std::pair<Kind, std::string>>{
                              {Kind::Stop, "roulette"}, {Kind::Stop, "buzz"}, {Kind::Stop, "music-play"}}));
    w.audio->PlayMusic(UISounds::MusicWindows);
    w.audio->HairShaved();
    w.audio->PlaySoundLoop(UISounds::RouletteLoop);
    w.Step(0.02);
    EXPECT_TRUE(requests().empty());

    w.settings->SoundsActive(true);
    w.Step(0.02);
    EXPECT_EQ(requests(), (std::vector<std::pair<Kind, std::string>>{{Kind::PlayLoop, "music-windows"}}));
}

// The table built by FlowWorld has no entry for Coins. Click is played afterwards to show that
// sound as such works and that the gap does not stop later sounds.
TEST(Settings, ASoundWithoutATableEntryPlaysNothing) {
    FlowWorld w("nosound");
    w.Start();
    w.platform.ClearRecords();
    w.audio->PlaySound(Ostrel::Managers::AudioSystem::UISounds::Coins);
    w.audio->PlaySound(Ostrel::Managers::AudioSystem::UISounds::Click);
    EXPECT_EQ(w.Clips(), std::vector<std::string>{"click"});
}

}  // namespace
