#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/LoadingManager.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;

namespace {

struct Sink final : Ostrel::Autoplay::PointerSink {
    Backends::HeadlessPlatform* platform = nullptr;
    void PointerDown(glm::vec2 at) override { platform->PointerDown(at); }
    void PointerUp(glm::vec2 at) override { platform->PointerUp(at); }
};

// What a long run keeps of what it did.
struct Kept {
    std::size_t sounds = 0;
    std::size_t vibrations = 0;
};

// The autoplay and balancing runs play thousands of levels on one headless platform: what it keeps
// of the sounds and vibrations asked for is no more after 2N levels than after N, or than its limit
// while it fills (a level asks for a few sounds and tens of vibrations).
TEST(LongPlay, WhatTheHeadlessPlatformKeepsDoesNotGrowWithTheLevelsPlayed) {
    const fs::path folder = fs::temp_directory_path() / ("trimline-longplay-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    Ostrel::Managers::LoadingManager::BeginNewRun();
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 5});
    Services::InstallPlatformServices(runtime);
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    ASSERT_TRUE(Ostrel::AddBuildScenes(runtime));
    runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
    Sink sink;
    sink.platform = &platform;
    constexpr int kLevels = 6;
    Ostrel::Autoplay::BotSettings settings;
    settings.seed = 5;
    settings.skill = 1.0f;  // the same first levels again and again would not show growth
    settings.levels = 2 * kLevels;
    Ostrel::Autoplay::AutoplayBot bot(runtime, sink, settings);
    Kept afterN;
    int ended = 0;
    bot.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport&) {
        if (++ended == kLevels)
            afterN = {platform.AudioLog().size(), platform.Vibrations().size()};
    };
    for (int frame = 0; frame < 60 * 60 * 60 && !bot.Finished(); ++frame) {
        bot.BeforeFrame();
        platform.Step(runtime, 1.0 / 60.0);
    }
    ASSERT_TRUE(bot.Finished());
    const Kept after2N{platform.AudioLog().size(), platform.Vibrations().size()};
    constexpr std::size_t kLimit = Backends::HeadlessPlatform::kRecordLimit;
    EXPECT_LE(after2N.sounds, std::max(afterN.sounds, kLimit)) << afterN.sounds;
    EXPECT_LE(after2N.vibrations, std::max(afterN.vibrations, kLimit)) << afterN.vibrations;
    fs::remove_all(folder);
}

}  // namespace
