#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "backends/desktop/AudioMixer.hpp"
#include "engine/core/Log.hpp"

using Backends::AudioMixer;
using Kind = Engine::AudioRequest::Kind;

namespace {

Engine::AudioRequest Request(Kind kind, std::uint64_t source, std::string clip = "sounds/roulette_loop",
                             float volume = 1.0f) {
    return {kind, source, std::move(clip), volume};
}

// SDL's dummy driver mixes into nothing, so the mixer runs as on a machine with speakers.
struct Mixer : ::testing::Test {
    AudioMixer mixer;
    void SetUp() override {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_TRUE(mixer.Open());
    }
};

// The channels that are playing `chunk`.
int Playing(Mix_Chunk* chunk) {
    int count = 0;
    for (int ch = 0; ch < AudioMixer::kChannels; ++ch)
        count += Mix_Playing(ch) && Mix_GetChunk(ch) == chunk ? 1 : 0;
    return count;
}

TEST_F(Mixer, EachSourceLoopsOnAChannelOfItsOwnUntilStopped) {
    mixer.Play(Request(Kind::PlayLoop, 1));
    mixer.Play(Request(Kind::PlayLoop, 2, "sounds/coins"));
    const int one = mixer.LoopChannel(1), two = mixer.LoopChannel(2);
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
    EXPECT_NE(one, two);
    Mix_Chunk* roulette = Mix_GetChunk(one);
    Mix_Chunk* coins = Mix_GetChunk(two);
    EXPECT_EQ(Playing(roulette), 1);

    // One-shots overlap on other channels and never take a looping one.
    for (int i = 0; i < 3; ++i)
        mixer.Play(Request(Kind::PlayOnce, 1, "sounds/fireworks"));
    EXPECT_EQ(mixer.LoopChannel(1), one);
    EXPECT_EQ(Mix_GetChunk(one), roulette);
    EXPECT_EQ(Mix_GetChunk(two), coins);

    // A new loop of the same source replaces its old one.
    mixer.Play(Request(Kind::PlayLoop, 2, "sounds/winner"));
    ASSERT_GE(mixer.LoopChannel(2), 0);
    EXPECT_NE(Mix_GetChunk(mixer.LoopChannel(2)), coins);
    EXPECT_EQ(Playing(coins), 0);

    mixer.Play(Request(Kind::Stop, 1));
    EXPECT_EQ(mixer.LoopChannel(1), -1);
    EXPECT_EQ(Playing(roulette), 0);
    EXPECT_GE(mixer.LoopChannel(2), 0);
}

TEST_F(Mixer, VolumesScaleAndMasterZeroSilencesWithoutStopping) {
    mixer.Play(Request(Kind::PlayLoop, 1, "sounds/roulette_loop", 0.5f));
    const int channel = mixer.LoopChannel(1);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
    mixer.SetMasterVolume(0.0f);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    EXPECT_TRUE(Mix_Playing(channel));
    mixer.SetMasterVolume(2.0f);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
    EXPECT_FLOAT_EQ(mixer.MasterVolume(), 1.0f);
}

TEST(AudioMixer, RequestsBeforeOpeningArePlayedThen) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    AudioMixer mixer;
    mixer.SetMasterVolume(0.25f);
    mixer.Play(Request(Kind::PlayLoop, 9));
    EXPECT_EQ(mixer.LoopChannel(9), -1);
    ASSERT_TRUE(mixer.Open());
    EXPECT_GE(mixer.LoopChannel(9), 0);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 4);
}

// A machine without SDL2_mixer (or with one too old to have every function the game calls) plays
// silent: the log says which library is missing and every request, before or after, is dropped.
TEST(AudioMixer, WithoutTheMixerLibraryTheGameRunsSilentAndSaysSo) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    struct Case {
        const char* library;
        const char* said;
    };
    // SDL2 itself loads but has none of the mixer's functions.
    for (const Case& c : {Case{"libTrimlineNoSuchMixer.so.0", "cannot be loaded"},
                          Case{"libSDL2-2.0.so.0", "has no Mix_OpenAudio"}}) {
        SCOPED_TRACE(c.library);
        Engine::LogCapture log;
        AudioMixer mixer(c.library);
        mixer.Play(Request(Kind::PlayLoop, 3));
        EXPECT_FALSE(mixer.Open());
        EXPECT_FALSE(mixer.IsOpen());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                                 std::string("AUDIO: the sound library \"") + c.library + "\" " + c.said));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "the game runs silent"));
        mixer.Play(Request(Kind::PlayOnce, 4, "sounds/click"));
        mixer.SetMasterVolume(0.5f);
        EXPECT_FLOAT_EQ(mixer.MasterVolume(), 0.5f);
        EXPECT_EQ(mixer.LoopChannel(3), -1);
        EXPECT_FALSE(mixer.Open());
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    }
}

}  // namespace
