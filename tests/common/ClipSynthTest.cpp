#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "backends/common/ClipSynth.hpp"

using Backends::ClipSynth;
using Backends::PcmClip;

namespace {

std::vector<std::string> ClipsOfTheGame() {
    std::ifstream in(std::string(TRIMLINE_DATA_DIR) + "/audio/SoundResources.json");
    const auto j = nlohmann::json::parse(in);
    std::vector<std::string> clips;
    for (const auto& a : j["assets"])
        clips.push_back(a["clip"].get<std::string>());
    return clips;
}

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        peak = std::max(peak, std::abs(s[i]));
    return peak;
}

TEST(ClipSynth, EveryClipTheGameNamesIsMadeAndHeard) {
    const auto clips = ClipsOfTheGame();
    ASSERT_GE(clips.size(), 12u);
    std::set<std::vector<float>> distinct;
    for (const std::string& name : clips) {
        EXPECT_TRUE(ClipSynth::HasRecipe(name)) << name;
        const PcmClip clip = ClipSynth::Make(name, 22050);
        EXPECT_EQ(clip.sampleRate, 22050);
        EXPECT_GT(clip.Seconds(), 0.02) << name;
        EXPECT_LE(clip.Seconds(), 2.0) << name;
        const float peak = Peak(clip.samples, 0, clip.samples.size());
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        distinct.insert(clip.samples);
    }
    EXPECT_EQ(distinct.size(), clips.size()) << "two clips sound the same";
}

TEST(ClipSynth, TheRouletteLoopHasNoSeam) {
    const PcmClip loop = ClipSynth::Make("sounds/roulette_loop", 44100);
    const std::size_t edge = 44100 / 200;  // 5 ms
    EXPECT_LT(Peak(loop.samples, loop.samples.size() - edge, loop.samples.size()), 0.02f);
    EXPECT_LT(std::abs(loop.samples.front()), 0.02f);
}

TEST(ClipSynth, UnknownNamesGetAShortBlipOfTheirOwn) {
    EXPECT_FALSE(ClipSynth::HasRecipe("sounds/kazoo"));
    const PcmClip a = ClipSynth::Make("sounds/kazoo"), b = ClipSynth::Make("sounds/tuba");
    EXPECT_GT(Peak(a.samples, 0, a.samples.size()), 0.1f);
    EXPECT_LE(a.Seconds(), 0.5);
    EXPECT_NE(a.samples, b.samples);
}

TEST(ClipSynth, WavIsSixteenBitMonoPcm) {
    PcmClip clip;
    clip.sampleRate = 8000;
    clip.samples = {0.0f, 1.0f, -1.0f, 2.0f};
    const auto wav = ClipSynth::EncodeWav(clip);
    ASSERT_EQ(wav.size(), 44u + 8u);
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
    };
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(s16(20), 1);  // PCM
    EXPECT_EQ(s16(22), 1);  // mono
    EXPECT_EQ(u32(24), 8000u);
    EXPECT_EQ(s16(34), 16);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), 8u);
    EXPECT_EQ(s16(44), 0);
    EXPECT_EQ(s16(46), 32767);
    EXPECT_EQ(s16(48), -32767);
    EXPECT_EQ(s16(50), 32767);  // clipped
}

}  // namespace
