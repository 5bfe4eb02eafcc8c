#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/common/ClipSynth.hpp"
#include "backends/common/Limiter.hpp"

using Backends::ClipSynth;
using Backends::Limiter;

namespace {

float Peak(const std::vector<float>& s) {
    float peak = 0.0f;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// The victory's loudest moment on a stereo device: fireworks three times over, the winner's fanfare,
// coins landing. Summed they go far past full scale; after the limiter nothing passes its ceiling, and
// once the moment is over the gain is back to 1.
TEST(Limiter, ManyLoudSoundsAtOnceStayUnderTheCeilingAndTheGainComesBack) {
    constexpr int rate = 44100;
    std::vector<float> mix(static_cast<std::size_t>(rate) * 2 * 3, 0.0f);  // 3 s, stereo
    const auto add = [&](const char* clip, float at, float volume) {
        const auto pcm = ClipSynth::Make(clip, rate);
        const auto first = static_cast<std::size_t>(at * rate);
        for (std::size_t i = 0; i < pcm.samples.size() && 2 * (first + i) + 1 < mix.size(); ++i) {
            mix[2 * (first + i)] += pcm.samples[i] * volume;
            mix[2 * (first + i) + 1] += pcm.samples[i] * volume;
        }
    };
    for (float at : {0.0f, 0.01f, 0.02f})
        add("sounds/fireworks", at, 1.0f);
    add("sounds/winner", 0.0f, 1.0f);
    for (int k = 0; k < 6; ++k)
        add("sounds/coins", 0.05f * static_cast<float>(k), 1.0f);
    ASSERT_GT(Peak(mix), 1.5f) << "the moment clips without the limiter";

    Limiter limiter(rate, 2);
    limiter.Process(mix.data(), mix.size());
    EXPECT_LE(Peak(mix), limiter.Ceiling() + 1e-6f);
    EXPECT_GT(Peak(mix), 0.8f) << "turned down to the ceiling, not far under it";
    EXPECT_NEAR(limiter.Gain(), 1.0f, 1e-3f) << "silence after the moment lets the gain come back";
}

// A mix under the ceiling passes sample for sample; a NaN is heard as silence and does not stick.
TEST(Limiter, AQuietMixPassesUnchangedAndANanIsSilence) {
    std::vector<float> quiet;
    for (int i = 0; i < 4410; ++i)
        quiet.push_back(0.5f * std::sin(static_cast<float>(i) * 0.05f));
    std::vector<float> out = quiet;
    Limiter limiter(44100, 1);
    limiter.Process(out.data(), out.size());
    EXPECT_EQ(out, quiet);

    std::vector<float> broken = {0.2f, std::nanf(""), 0.3f, -0.4f};
    limiter.Process(broken.data(), broken.size());
    EXPECT_EQ(broken, (std::vector<float>{0.2f, 0.0f, 0.3f, -0.4f}));
    EXPECT_FLOAT_EQ(limiter.Gain(), 1.0f);
}

}  // namespace
