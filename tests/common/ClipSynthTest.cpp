/*
 * Measures the sounds that ClipSynth makes from a clip's name. The game's own sound table supplies
 * the names and volumes, so a new entry there is tested without a change here. Small helpers turn
 * samples into a peak or a loudness in decibels, and the tests hold these against fixed limits for
 * length, level, seams and balance. The last tests leave the table aside and look at unknown names
 * and at the bytes of the WAV encoding.
 */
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

struct TableEntry {
    std::string name;
    std::string clip;
    float volume = 1.0f;
};

// Reads the table afresh on each call. An entry needs "name" and "clip"; without a "volume" it
// counts as 1.0. If the file cannot be opened, the parser throws and the calling test fails.
std::vector<TableEntry> SoundTable() {
    std::ifstream in(std::string(TRIMLINE_DATA_DIR) + "/audio/SoundResources.json");
    const auto j = nlohmann::json::parse(in);
    std::vector<TableEntry> table;
    for (const auto& a : j["assets"])
        table.push_back({a["name"].get<std::string>(), a["clip"].get<std::string>(), a.value("volume", 1.0f)});
    return table;
}

// Keeps duplicates and the table's order, so a clip named by two entries appears twice.
std::vector<std::string> ClipsOfTheGame() {
    std::vector<std::string> clips;
    for (const TableEntry& e : SoundTable())
        clips.push_back(e.clip);
    return clips;
}

// Goes by the name alone: "sounds/roulette_loop" and "sounds/music_menu" are loops, "sounds/coins"
// is not. A new loop named otherwise would be held to the limits for effects.
bool IsLoop(const std::string& clip) {
    return clip.ends_with("_loop") || clip.find("music") != std::string::npos;
}

// Takes power, not amplitude, hence the factor 10: a mean power of 0.01 is -20 dB. The floor keeps
// silence at -120 dB instead of minus infinity.
double Decibels(double power) {
    return 10.0 * std::log10(std::max(power, 1e-12));
}

// The mean power of the whole clip and of its loudest 50 ms, in dB under full scale.
struct Loudness {
    double rms = 0.0;
    double loudest = 0.0;
};
// Keeps a running sum of squares over the last 50 ms, 2205 samples at 44100. A clip shorter than
// that is still divided by the whole window, so 25 ms of steady sound measures 3 dB below its own
// level.
Loudness LoudnessOf(const std::vector<float>& s, int rate, float gain) {
    const std::size_t window = static_cast<std::size_t>(rate / 20);
    double sum = 0.0, run = 0.0, most = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double v = s[i] * gain;
        sum += v * v;
        run += v * v;
        // The sample that has just left the window is taken out again: at a window of 2205, index
        // 2205 drops sample 0.
        if (i >= window)
            run -= static_cast<double>(s[i - window] * gain) * (s[i - window] * gain);
        most = std::max(most, run / static_cast<double>(window));
    }
    return {Decibels(sum / static_cast<double>(std::max<std::size_t>(s.size(), 1))), Decibels(most)};
}

// The largest absolute sample in [from, to), with `to` cut to the clip's end; 0 for an empty
// range.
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
        EXPECT_LE(clip.Seconds(), IsLoop(name) ? 12.0 : 2.0) << name;
        const float peak = Peak(clip.samples, 0, clip.samples.size());
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        distinct.insert(clip.samples);
    }
    // The set holds equal clips once, so this fails if two names give the same samples, and also
    // if two table entries share one clip.
    EXPECT_EQ(distinct.size(), clips.size()) << "two clips sound the same";
}

TEST(ClipSynth, TheRouletteLoopHasNoSeam) {
    const PcmClip loop = ClipSynth::Make("sounds/roulette_loop", 44100);
    const std::size_t edge = 44100 / 200;  // 5 ms
    EXPECT_LT(Peak(loop.samples, loop.samples.size() - edge, loop.samples.size()), 0.02f);
    EXPECT_LT(std::abs(loop.samples.front()), 0.02f);
}

// A loop's last sample leads into its first as smoothly as any two neighbours inside it: no click at
// the seam, however often the buzz or the music goes round.
TEST(ClipSynth, EveryLoopOfTheGameGoesRoundWithoutAClick) {
    int loops = 0;
    for (const std::string& name : ClipsOfTheGame()) {
        if (!IsLoop(name))
            continue;
        ++loops;
        // The number of samples in a loop depends on the rate, so the seam is tried at both.
        for (int rate : {44100, 48000}) {
            const PcmClip clip = ClipSynth::Make(name, rate);
            float inner = 0.0f;
            for (std::size_t i = 1; i < clip.samples.size(); ++i)
                inner = std::max(inner, std::abs(clip.samples[i] - clip.samples[i - 1]));
            EXPECT_LE(std::abs(clip.samples.back() - clip.samples.front()), inner) << name << " at " << rate;
        }
    }
    // Without this the test would pass on a table with no loops at all.
    EXPECT_GE(loops, 4);
}

// At the sound table's volumes the effects sit within a few dB of one another at their loudest, the
// buzz that runs under shaving stays below them, and the music is well under every effect.
TEST(ClipSynth, TheTableBalancesTheEffectsAndKeepsTheMusicUnderThem) {
    // Stays at 0 if no effect is measured, which the last check would then report.
    double quietestEffect = 0.0;
    for (const TableEntry& e : SoundTable()) {
        SCOPED_TRACE(e.name);
        const PcmClip clip = ClipSynth::Make(e.clip, 44100);
        const Loudness l = LoudnessOf(clip.samples, clip.sampleRate, e.volume);
        // Music has to be asked for first, since IsLoop is true for it as well. Loops are judged
        // by their mean over the whole clip, effects by their loudest 50 ms.
        if (e.clip.find("music") != std::string::npos) {
            EXPECT_LE(l.rms, -26.0);
            EXPECT_GE(l.rms, -40.0) << "the music is still heard";
        } else if (IsLoop(e.clip)) {
            EXPECT_LE(l.rms, -18.0);
            EXPECT_GE(l.rms, -32.0);
        } else {
            EXPECT_LE(l.loudest, -12.0);
            EXPECT_GE(l.loudest, -26.0);
            quietestEffect = std::min(quietestEffect, l.loudest);
        }
    }
    EXPECT_LT(quietestEffect, 0.0);
}

// Make still returns a sound for a name without a recipe, and the name shapes it: two unknown
// names must differ.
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
    // Silence, both ends of full scale, and one value beyond it that must be clamped.
    clip.samples = {0.0f, 1.0f, -1.0f, 2.0f};
    const auto wav = ClipSynth::EncodeWav(clip);
    ASSERT_EQ(wav.size(), 44u + 8u);
    // Puts little-endian bytes together by hand, so the result does not depend on the machine: 40
    // 1F 00 00 in hex reads as 8000.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
    };
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the first 8 bytes: 52 - 8 = 44.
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
    // The scale is 32767 both ways, so -1.0 does not reach -32768.
    EXPECT_EQ(s16(48), -32767);
    EXPECT_EQ(s16(50), 32767);  // clipped
}

}  // namespace
