#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Backends {

// A mono sound, samples from -1 to 1.
struct PcmClip {
    int sampleRate = 44100;
    std::vector<float> samples;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// The game's sounds, made by code instead of read from files. A clip name's last part picks the recipe
// ("sounds/click" is a click): click, coins, gate_positive, gate_negative, winner, fireworks, bullet_hit,
// defeat, defeat_scream, buy_skin, start_shot, snip, race_tap, combo_up, and the loops roulette_loop,
// shave_loop, music_play and music_menu (seamless when looped). Any other name gets a short blip whose
// pitch comes from the name, so every clip the data names is heard. Every clip peaks at 0.9; how loud
// each plays beside the others is the sound table's volume.
class ClipSynth {
public:
    static bool HasRecipe(std::string_view clipName);
    // The recipe a clip name picks ("sounds/click": "click"); empty for a name without one.
    static std::string_view RecipeOf(std::string_view clipName);
    // Every recipe's name, so that a platform can make them all before they are asked for.
    static std::vector<std::string_view> RecipeNames();
    static PcmClip Make(std::string_view clipName, int sampleRate = 44100);
    // The clip as a WAV file (16-bit PCM, mono) in memory.
    static std::vector<std::uint8_t> EncodeWav(const PcmClip& clip);
};

}  // namespace Backends
