#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../ui/GameSceneWorld.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/GameSettingsManager.hpp"

namespace {

using Kind = Engine::AudioRequest::Kind;

struct Sink final : Ostrel::Autoplay::PointerSink {
    Backends::HeadlessPlatform* platform = nullptr;
    void PointerDown(glm::vec2 at) override { platform->PointerDown(at); }
    void PointerUp(glm::vec2 at) override { platform->PointerUp(at); }
};

// One level of the shipped game played by the bot on the headless platform, from the start window
// to the victory's coins; what reached the platform's mixer from the first touch on.
struct PlayedLevel {
    std::uint64_t seed = 0;
    std::optional<Ostrel::Autoplay::LevelReport> report;
    std::vector<Engine::AudioRequest> sounds;
};

PlayedLevel Play(const std::string& name, std::uint64_t seed, bool soundOn) {
    HudTest::GameSceneWorld w(name);
    w.Start();
    if (!soundOn) {
        w.runtime->FindObjectOfType<Ostrel::Managers::GameSettingsSystem::GameSettingsManager>()->SoundsActive(false);
        w.platform.Step(*w.runtime, 0.02);
    }
    w.platform.ClearRecords();
    Sink sink;
    sink.platform = &w.platform;
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = seed;
    settings.skill = 0.75f;
    settings.levels = 1;
    Ostrel::Autoplay::AutoplayBot bot(*w.runtime, sink, settings);
    PlayedLevel played;
    played.seed = seed;
    bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport& r) { played.report = r; };
    for (int frame = 0; frame < 60 * 120 && !bot.Finished(); ++frame) {
        bot.BeforeFrame();
        w.platform.Step(*w.runtime, 1.0 / 60.0);
    }
    w.Run(2.0);  // the victory's coins land
    played.sounds = w.platform.AudioLog();
    return played;
}

// A level won after at least one hit, so that every moment of play is in it; the seed is searched, so
// that a change to the levels does not lose the case.
const PlayedLevel& WonAfterAHit() {
    static const PlayedLevel level = [] {
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            PlayedLevel p = Play("levelsound", seed, true);
            if (p.report && p.report->won && p.report->obstaclesHit > 0 && p.report->gatesPassed > 0) return p;
        }
        return PlayedLevel{};
    }();
    return level;
}

bool Is(const Engine::AudioRequest& r, Kind kind, const std::string& clip) {
    return r.kind == kind && r.clip == clip;
}
int Count(const std::vector<Engine::AudioRequest>& log, Kind kind, const std::string& clip) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& r) { return Is(r, kind, clip); }));
}
std::ptrdiff_t First(const std::vector<Engine::AudioRequest>& log, Kind kind, const std::string& clip) {
    const auto it = std::find_if(log.begin(), log.end(), [&](const auto& r) { return Is(r, kind, clip); });
    return it == log.end() ? -1 : it - log.begin();
}

// Each moment of the level is heard as often as it happened, and in the order of play: the start and
// its music, the first hair's snip before the buzz it starts, the hit on the road, the race's taps
// before its gates, and the victory and its music last.
TEST(LevelSound, APlayedLevelSoundsEachMomentAsOftenAsItHappenedInTheOrderOfPlay) {
    const PlayedLevel& level = WonAfterAHit();
    ASSERT_TRUE(level.report) << "no seed gave a level won after a hit";
    const auto& log = level.sounds;
    const auto& r = *level.report;
    ASSERT_LT(log.size(), Backends::HeadlessPlatform::kRecordLimit) << "the record kept all of the level";

    struct Moment {
        const char* what;
        Kind kind;
        const char* clip;
        int times;  // -1: at least once
    };
    const Moment moments[] = {
        {"the start", Kind::PlayOnce, "sounds/start_shot", 1},
        {"the play music", Kind::PlayLoop, "sounds/music_play", 1},
        {"a snip per hair", Kind::PlayOnce, "sounds/snip", r.hairsShaved},
        {"the shaving buzz", Kind::PlayLoop, "sounds/shave_loop", -1},
        {"a hit per obstacle", Kind::PlayOnce, "sounds/bullet_hit", r.obstaclesHit},
        {"the race's taps", Kind::PlayOnce, "sounds/race_tap", -1},
        {"a gate passed", Kind::PlayOnce, "sounds/gate_positive", r.gatesPassed},
        {"the victory", Kind::PlayOnce, "sounds/winner", 1},
        {"the windows' music", Kind::PlayLoop, "sounds/music_menu", 1},
    };
    std::ptrdiff_t before = -1;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        const int n = Count(log, m.kind, m.clip);
        if (m.times < 0)
            EXPECT_GT(n, 0);
        else
            EXPECT_EQ(n, m.times);
        const std::ptrdiff_t at = First(log, m.kind, m.clip);
        EXPECT_GT(at, before) << "out of order";
        before = std::max(before, at);
    }
    EXPECT_EQ(Count(log, Kind::PlayOnce, "sounds/gate_negative"), 0) << "every gate raises the multiplier";
    EXPECT_EQ(Count(log, Kind::PlayOnce, "sounds/defeat_scream"), 0);

    // The buzz stops after each run of hairs, and no buzz is left on in the race.
    EXPECT_EQ(Count(log, Kind::PlayLoop, "sounds/shave_loop"), Count(log, Kind::Stop, "sounds/shave_loop"));
    const std::ptrdiff_t race = First(log, Kind::PlayOnce, "sounds/race_tap");
    bool buzzing = false;
    for (std::ptrdiff_t i = 0; i < race; ++i) {
        if (Is(log[static_cast<std::size_t>(i)], Kind::PlayLoop, "sounds/shave_loop")) buzzing = true;
        if (Is(log[static_cast<std::size_t>(i)], Kind::Stop, "sounds/shave_loop")) buzzing = false;
    }
    EXPECT_FALSE(buzzing);
    // The music crossfades: the play music fades out as the windows' music fades in, on one source.
    const std::ptrdiff_t windows = First(log, Kind::PlayLoop, "sounds/music_menu");
    ASSERT_GT(windows, 0);
    const auto& out = log[static_cast<std::size_t>(windows - 1)];
    EXPECT_TRUE(Is(out, Kind::Stop, "sounds/music_play"));
    EXPECT_EQ(out.source, log[static_cast<std::size_t>(windows)].source);
    EXPECT_GT(out.fadeSeconds, 0.0f);
    // Coins land after the victory.
    EXPECT_GT(First(log, Kind::PlayOnce, "sounds/coins"), First(log, Kind::PlayOnce, "sounds/winner"));
}

// With the player's sound switch off the same level reaches the mixer with nothing at all.
TEST(LevelSound, WithTheSoundSwitchOffNothingReachesTheMixer) {
    ASSERT_TRUE(WonAfterAHit().report);
    const PlayedLevel silent = Play("levelsilent", WonAfterAHit().seed, false);
    ASSERT_TRUE(silent.report);
    EXPECT_EQ(silent.report->hairsShaved, WonAfterAHit().report->hairsShaved) << "the same level was played";
    EXPECT_EQ(silent.report->obstaclesHit, WonAfterAHit().report->obstaclesHit);
    for (const auto& r : silent.sounds) ADD_FAILURE() << "heard \"" << r.clip << "\"";
}

}  // namespace
