#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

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

// A loop with a fade swells in; its Stop fades it out on the channel it had, which stays busy until
// silent while the source's next loop swells in on another: the music's crossfade.
TEST_F(Mixer, LoopsSwellInAndFadeOutAndTheNextLoopOfTheSourceCrossfades) {
    Engine::AudioRequest in = Request(Kind::PlayLoop, 5, "sounds/music_menu", 0.2f);
    in.fadeSeconds = 1.0f;
    mixer.Play(in);
    const int first = mixer.LoopChannel(5);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Mix_FadingChannel(first), MIX_FADING_IN);
    // A little of the swell is heard (the dummy driver mixes in real time) before it fades out.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    Engine::AudioRequest out = Request(Kind::Stop, 5, "sounds/music_menu");
    out.fadeSeconds = 1.0f;
    mixer.Play(out);
    Engine::AudioRequest next = Request(Kind::PlayLoop, 5, "sounds/music_play", 0.2f);
    next.fadeSeconds = 1.0f;
    mixer.Play(next);
    const int second = mixer.LoopChannel(5);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(Mix_FadingChannel(first), MIX_FADING_OUT);
    EXPECT_TRUE(Mix_Playing(first)) << "the old music is still heard as it fades";
    EXPECT_EQ(Mix_FadingChannel(second), MIX_FADING_IN);
    for (int i = 0; i < 4; ++i)
        mixer.Play(Request(Kind::PlayOnce, 0, "sounds/click"));
    for (int ch = 0; ch < AudioMixer::kChannels; ++ch) {
        if (ch == first || ch == second)
            continue;
        EXPECT_NE(Mix_GetChunk(ch), Mix_GetChunk(first)) << "a fading channel is not taken";
    }

    // Without a fade the loop stops at once.
    mixer.Play(Request(Kind::Stop, 5));
    EXPECT_FALSE(Mix_Playing(second));
}

// A loop stopped with a fade the moment its swell began (the buzz of a single hair) is not left
// playing: SDL2_mixer will not fade a channel still at volume 0, so it is halted.
TEST_F(Mixer, ALoopStoppedAsItsSwellBeginsDoesNotPlayOn) {
    Engine::AudioRequest in = Request(Kind::PlayLoop, 6, "sounds/shave_loop", 0.3f);
    in.fadeSeconds = 0.05f;
    mixer.Play(in);
    const int channel = mixer.LoopChannel(6);
    ASSERT_GE(channel, 0);
    Engine::AudioRequest out = Request(Kind::Stop, 6, "sounds/shave_loop");
    out.fadeSeconds = 0.08f;
    mixer.Play(out);
    EXPECT_EQ(mixer.LoopChannel(6), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Mix_Playing(channel));
}

// The victory's loudest moment through SDL's disk driver, as the speakers would get it: fireworks
// four times over and the fanfare at full volume. Summed they pass full scale; the mix reaches the
// device under it, with no sample clipped.
TEST(AudioMixer, ManyLoudSoundsAtOnceReachTheDeviceUnclipped) {
    const std::filesystem::path capture =
        std::filesystem::temp_directory_path() / ("trimline-disk-audio-" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(capture);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
    {
        AudioMixer mixer;
        ASSERT_TRUE(mixer.Open());
        for (int i = 0; i < 4; ++i)
            mixer.Play(Request(Kind::PlayOnce, 0, "sounds/fireworks"));
        mixer.Play(Request(Kind::PlayOnce, 0, "sounds/winner"));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(capture, std::ios::binary);
    std::vector<float> samples;
    float s = 0.0f;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    std::filesystem::remove(capture);
    ASSERT_GT(samples.size(), 44100u) << "half a second of stereo at least";
    float peak = 0.0f;
    std::size_t clipped = 0;
    for (float v : samples) {
        peak = std::max(peak, std::abs(v));
        clipped += std::abs(v) >= 32767.0f / 32768.0f ? 1 : 0;
    }
    EXPECT_EQ(clipped, 0u);
    EXPECT_GT(peak, 0.5f) << "the moment is still loud";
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
