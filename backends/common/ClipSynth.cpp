#include "backends/common/ClipSynth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace Backends {

namespace {

enum class Wave { Sine, Triangle, Square, Saw };

// One turn of a sine as a table read with linear interpolation: the clips are made when first played,
// and the music's seconds of notes would take std::sin long enough to hold up a frame.
constexpr int kSineSize = 4096;
const std::array<float, kSineSize + 1> kSineTable = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineSize));
    return t;
}();

// `turns` from 0 up to 1 (a phase already brought into one turn).
float SineOfTurn(float turns) {
    const float p = turns * kSineSize;
    const auto i = std::min(static_cast<std::size_t>(p), static_cast<std::size_t>(kSineSize - 1));
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * (p - static_cast<float>(i));
}

float Sine(float turns) {
    return SineOfTurn(turns - std::floor(turns));
}

float Oscillator(Wave wave, float phase) {
    const float p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return SineOfTurn(p);
        case Wave::Triangle:
            return 4.0f * std::abs(p - 0.5f) - 1.0f;
        case Wave::Square:
            return p < 0.5f ? 1.0f : -1.0f;
        case Wave::Saw:
            return 2.0f * p - 1.0f;
    }
    return 0.0f;
}

float Note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// Writes sounds into one buffer; every sound is added at its start time. A looping clip's buffer is
// circular: what runs past its end goes on at its start, so a note held over the seam is heard whole and
// the loop has no seam.
class Mixer {
public:
    Mixer(int rate, float seconds, bool wrap = false)
        : _rate(rate),
          _samples(static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(rate))),
          _wrap(wrap) {}

    // A tone gliding from `f0` to `f1` Hz, with a quick attack and an exponential fade (`decay`: seconds
    // to fall to about a third).
    void Tone(float start, float length, float f0, float f1, Wave wave, float gain, float decay) {
        float phase = 0.0f;
        const float step0 = f0 / static_cast<float>(_rate);
        const float glide = length > 0.0f ? (f1 - f0) / (length * static_cast<float>(_rate)) : 0.0f;
        Envelope e(_rate, length, decay);
        ForSpan(start, length, [&](float t, float& out) {
            phase += step0 + glide * t;
            if (phase >= 1.0f)
                phase -= std::floor(phase);
            out += gain * e.Next(t) * Oscillator(wave, phase);
        });
    }

    // A struck bell or pluck: a sine with a quieter partial `ratio` times higher that dies away faster.
    void Bell(float start, float length, float f, float gain, float decay, float ratio = 2.76f) {
        Tone(start, length, f, f, Wave::Sine, gain, decay);
        Tone(start, length, f * ratio, f * ratio, Wave::Sine, gain * 0.3f, decay * 0.4f);
    }

    // A soft held chord note: slow swell and fade, so pads never click in or out.
    void Pad(float start, float length, float f, float gain) {
        const float swell = std::min(0.25f, length * 0.3f);
        float phase = 0.0f, phase2 = 0.0f;
        const float step = f / static_cast<float>(_rate);
        const float step2 = step * 1.003f;  // a slight detune gives the pad its width
        ForSpan(start, length, [&](float t, float& out) {
            phase += step;
            phase2 += step2;
            if (phase >= 1.0f)
                phase -= 1.0f;
            if (phase2 >= 1.0f)
                phase2 -= 1.0f;
            float e = std::min(1.0f, t / swell) * std::min(1.0f, (length - t) / swell);
            e = std::max(0.0f, e);
            out += gain * e * (0.6f * SineOfTurn(phase) + 0.4f * (4.0f * std::abs(phase2 - 0.5f) - 1.0f));
        });
    }

    // Noise through a one-pole low-pass (`brightness` 0 to 1: dull to hissing).
    void Noise(float start, float length, float gain, float decay, float brightness) {
        float low = 0.0f;
        Envelope e(_rate, length, decay);
        ForSpan(start, length, [&](float t, float& out) {
            _seed = _seed * 1664525u + 1013904223u;
            const float white = static_cast<float>(_seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            low += (white - low) * std::clamp(brightness, 0.01f, 1.0f);
            out += gain * e.Next(t) * low;
        });
    }

    // A steady buzz over the whole buffer: harmonics of `f` falling off as 1/n^`tilt`, swaying in loudness
    // `sway` times a second by `depth`. Every part repeats a whole number of times in the buffer when `f`
    // and `sway` do, so a looping buzz has no seam.
    void Buzz(float f, float gain, float tilt, float sway, float depth) {
        const int harmonics = std::max(1, static_cast<int>(std::min(5000.0f, 0.4f * static_cast<float>(_rate)) / f));
        std::vector<float> weights(static_cast<std::size_t>(harmonics) + 1);
        for (int n = 1; n <= harmonics; ++n)
            weights[static_cast<std::size_t>(n)] = 1.0f / std::pow(static_cast<float>(n), tilt);
        for (std::size_t i = 0; i < _samples.size(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(_rate);
            float v = 0.0f;
            for (int n = 1; n <= harmonics; ++n)
                v += Sine(f * static_cast<float>(n) * t + 0.11f * static_cast<float>(n * n)) * weights[static_cast<std::size_t>(n)];
            _samples[i] += gain * (1.0f - depth * 0.5f * (1.0f + Sine(sway * t))) * v;
        }
    }

    std::vector<float> Finish(float peak = 0.9f) {
        float max = 0.0f;
        for (float s : _samples)
            max = std::max(max, std::abs(s));
        if (max > 0.0f)
            for (float& s : _samples)
                s *= peak / max;
        return std::move(_samples);
    }

private:
    // A quick attack, an exponential fall (`decay`: seconds to about a third) and a short release at the
    // end, sample by sample: the fall is a running product rather than an exp per sample.
    class Envelope {
    public:
        Envelope(int rate, float length, float decay)
            : _length(length),
              _attack(std::min(0.004f, length * 0.1f)),
              _release(std::min(0.01f, length * 0.2f)),
              _fall(std::exp(-1.0f / (std::max(decay, 1e-4f) * static_cast<float>(rate)))) {}
        float Next(float t) {
            float e = _level;
            _level *= _fall;
            if (t < _attack)
                e *= t / _attack;
            if (t > _length - _release)
                e *= std::max(0.0f, (_length - t) / _release);
            return e;
        }

    private:
        float _length, _attack, _release, _fall;
        float _level = 1.0f;
    };

    template <class F>
    void ForSpan(float start, float length, F&& f) {
        if (_samples.empty())
            return;
        const auto first = static_cast<std::size_t>(std::max(0.0f, start) * static_cast<float>(_rate));
        const auto count = static_cast<std::size_t>(std::max(0.0f, length) * static_cast<float>(_rate));
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = first + i;
            if (at >= _samples.size()) {
                if (!_wrap)
                    break;
                at %= _samples.size();
            }
            f(static_cast<float>(i) / static_cast<float>(_rate), _samples[at]);
        }
    }

    int _rate;
    std::vector<float> _samples;
    bool _wrap;
    std::uint32_t _seed = 0x2545F491u;
};

using Recipe = std::function<void(Mixer&)>;

struct Entry {
    std::string_view name;
    float seconds;
    Recipe make;
    bool loop = false;
    // The highest sample rate it is made at (0: the device's): the music's soft notes need no more than
    // 22050 Hz and are made in half the time; the device resamples them.
    int maxRate = 0;
};

// The chords of the music, as semitones from A4: C major, A minor, F major, G major.
constexpr int kChords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};

// The music under play: four bars at 120 beats a minute, bass, pad, an arpeggio and soft drums.
void PlayMusic(Mixer& m) {
    constexpr float beat = 0.5f;
    for (int bar = 0; bar < 4; ++bar) {
        const int* chord = kChords[bar];
        const float at = 4.0f * beat * static_cast<float>(bar);
        for (int k = 0; k < 3; ++k)
            m.Pad(at, 4.0f * beat, Note(chord[k]), 0.10f);
        for (int b = 0; b < 4; ++b) {
            const float t = at + beat * static_cast<float>(b);
            m.Tone(t, 0.45f, Note(chord[0] - 12), Note(chord[0] - 12), Wave::Triangle, 0.32f, 0.22f);
            if (b % 2 == 0)
                m.Tone(t, 0.18f, 110.0f, 45.0f, Wave::Sine, 0.45f, 0.07f);  // kick
            m.Noise(t + beat * 0.5f, 0.05f, 0.07f, 0.012f, 0.85f);         // hat on the off-beat
        }
        static constexpr int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            const int note = chord[order[e]] + 12;
            m.Bell(at + 0.5f * beat * static_cast<float>(e), 0.3f, Note(note), 0.12f, 0.09f, 2.0f);
        }
    }
}

// The music of the windows: four slow bars at 96 beats a minute, pad and a bell melody, no drums.
void MenuMusic(Mixer& m) {
    constexpr float beat = 0.625f;
    static constexpr int chords[4] = {1, 2, 0, 3};  // Am, F, C, G
    static constexpr int melody[4][4] = {{3, 0, -2, 0}, {3, 5, 3, 0}, {-2, 0, 3, 7}, {5, 3, -2, -5}};
    for (int bar = 0; bar < 4; ++bar) {
        const int* chord = kChords[chords[bar]];
        const float at = 4.0f * beat * static_cast<float>(bar);
        for (int k = 0; k < 3; ++k)
            m.Pad(at, 4.0f * beat + 0.2f, Note(chord[k]), 0.11f);
        m.Tone(at, 4.0f * beat, Note(chord[0] - 12), Note(chord[0] - 12), Wave::Sine, 0.25f, 1.2f);
        for (int b = 0; b < 4; ++b)
            m.Bell(at + beat * static_cast<float>(b), 1.0f, Note(melody[bar][b] + 12), 0.16f, 0.35f);
    }
}

const std::vector<Entry>& Recipes() {
    static const std::vector<Entry> recipes{
        {"click", 0.05f,
         [](Mixer& m) {
             m.Noise(0.0f, 0.02f, 0.6f, 0.004f, 0.9f);
             m.Tone(0.0f, 0.04f, 2200.0f, 1800.0f, Wave::Sine, 0.5f, 0.008f);
         }},
        // Two bright bell strikes, a coin landing on coins.
        {"coins", 0.3f,
         [](Mixer& m) {
             m.Bell(0.0f, 0.15f, Note(26), 0.5f, 0.05f, 2.4f);
             m.Bell(0.06f, 0.24f, Note(31), 0.5f, 0.07f, 2.4f);
         }},
        {"gate_positive", 0.4f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.18f, Note(15), Note(15), Wave::Triangle, 0.5f, 0.1f);
             m.Tone(0.1f, 0.3f, Note(22), Note(22), Wave::Triangle, 0.5f, 0.12f);
         }},
        {"gate_negative", 0.4f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.38f, 420.0f, 180.0f, Wave::Triangle, 0.5f, 0.2f);
             m.Tone(0.0f, 0.38f, 210.0f, 90.0f, Wave::Sine, 0.3f, 0.2f);
         }},
        {"winner", 0.9f,
         [](Mixer& m) {
             const int steps[4] = {3, 7, 10, 15};  // C, E, G, C above
             for (int i = 0; i < 4; ++i)
                 m.Tone(0.11f * static_cast<float>(i), 0.9f - 0.11f * static_cast<float>(i), Note(steps[i]),
                        Note(steps[i]), Wave::Triangle, 0.4f, 0.25f);
         }},
        {"fireworks", 1.6f,
         [](Mixer& m) {
             for (int i = 0; i < 3; ++i) {
                 const float at = 0.45f * static_cast<float>(i);
                 m.Tone(at, 0.15f, 90.0f, 50.0f, Wave::Sine, 0.7f, 0.06f);
                 m.Noise(at, 0.7f, 0.8f, 0.18f, 0.35f);
                 for (int k = 0; k < 5; ++k)
                     m.Noise(at + 0.12f + 0.07f * static_cast<float>(k), 0.03f, 0.4f, 0.008f, 0.9f);
             }
         }},
        {"bullet_hit", 0.22f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.2f, 160.0f, 70.0f, Wave::Sine, 0.8f, 0.05f);
             m.Noise(0.0f, 0.08f, 0.5f, 0.02f, 0.5f);
         }},
        {"defeat", 1.0f,
         [](Mixer& m) {
             const int steps[3] = {-2, -5, -9};  // G, E, C below A4
             for (int i = 0; i < 3; ++i)
                 m.Tone(0.25f * static_cast<float>(i), i == 2 ? 0.5f : 0.28f, Note(steps[i]), Note(steps[i]),
                        Wave::Triangle, 0.5f, i == 2 ? 0.3f : 0.15f);
         }},
        {"defeat_scream", 0.8f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.78f, 620.0f, 240.0f, Wave::Triangle, 0.45f, 0.6f);
             m.Tone(0.0f, 0.78f, 1240.0f, 480.0f, Wave::Sine, 0.15f, 0.5f);
             m.Noise(0.0f, 0.78f, 0.05f, 0.5f, 0.4f);
         }},
        // Four ticks in half a second; each has died away before the next, and the last before the end,
        // so the loop has no seam.
        {"roulette_loop", 0.5f,
         [](Mixer& m) {
             for (int i = 0; i < 4; ++i) {
                 const float at = 0.125f * static_cast<float>(i);
                 m.Tone(at, 0.05f, 1500.0f, 1200.0f, Wave::Sine, 0.5f, 0.01f);
                 m.Noise(at, 0.02f, 0.3f, 0.004f, 0.8f);
             }
         }},
        {"buy_skin", 0.6f,
         [](Mixer& m) {
             for (int i = 0; i < 6; ++i)
                 m.Tone(0.06f * static_cast<float>(i), 0.3f, Note(15 + 4 * i), Note(15 + 4 * i), Wave::Sine,
                        0.35f, 0.08f);
         }},
        {"start_shot", 0.4f,
         [](Mixer& m) {
             m.Noise(0.0f, 0.35f, 1.0f, 0.06f, 0.7f);
             m.Tone(0.0f, 0.2f, 120.0f, 45.0f, Wave::Sine, 0.8f, 0.07f);
         }},
        // The trimmer's motor while it cuts: a soft 120 Hz buzz, its upper harmonics rolled off, with a
        // slight flutter; half a second that repeats without a seam.
        {"shave_loop", 0.5f, [](Mixer& m) { m.Buzz(120.0f, 0.5f, 1.6f, 8.0f, 0.25f); }, true},
        // One hair cut: a short bright tick over a breath of noise.
        {"snip", 0.06f,
         [](Mixer& m) {
             m.Noise(0.0f, 0.04f, 0.6f, 0.008f, 0.75f);
             m.Tone(0.0f, 0.03f, 3400.0f, 2600.0f, Wave::Sine, 0.35f, 0.006f);
         }},
        // A tap of the race: a rounded pop that rises.
        {"race_tap", 0.09f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.08f, 520.0f, 880.0f, Wave::Sine, 0.7f, 0.03f);
             m.Tone(0.0f, 0.05f, 1040.0f, 1760.0f, Wave::Sine, 0.15f, 0.015f);
         }},
        // The combo went up: two quick rising chimes.
        {"combo_up", 0.3f,
         [](Mixer& m) {
             m.Bell(0.0f, 0.15f, Note(19), 0.5f, 0.05f, 2.0f);
             m.Bell(0.07f, 0.22f, Note(26), 0.5f, 0.07f, 2.0f);
         }},
        {"music_play", 8.0f, PlayMusic, true, 22050},
        {"music_menu", 10.0f, MenuMusic, true, 22050},
    };
    return recipes;
}

std::string_view BaseName(std::string_view clip) {
    const auto slash = clip.find_last_of('/');
    return slash == std::string_view::npos ? clip : clip.substr(slash + 1);
}

const Entry* RecipeFor(std::string_view clip) {
    const std::string_view base = BaseName(clip);
    for (const Entry& e : Recipes())
        if (e.name == base)
            return &e;
    return nullptr;
}

}  // namespace

bool ClipSynth::HasRecipe(std::string_view clipName) {
    return RecipeFor(clipName) != nullptr;
}

std::string_view ClipSynth::RecipeOf(std::string_view clipName) {
    const Entry* e = RecipeFor(clipName);
    return e ? e->name : std::string_view{};
}

std::vector<std::string_view> ClipSynth::RecipeNames() {
    std::vector<std::string_view> names;
    for (const Entry& e : Recipes())
        names.push_back(e.name);
    return names;
}

PcmClip ClipSynth::Make(std::string_view clipName, int sampleRate) {
    PcmClip clip;
    clip.sampleRate = std::max(sampleRate, 8000);
    if (const Entry* e = RecipeFor(clipName)) {
        if (e->maxRate > 0)
            clip.sampleRate = std::min(clip.sampleRate, e->maxRate);
        Mixer m(clip.sampleRate, e->seconds, e->loop);
        e->make(m);
        clip.samples = m.Finish();
        return clip;
    }
    Mixer m(clip.sampleRate, 0.15f);
    const auto pitch = static_cast<int>(std::hash<std::string_view>{}(clipName) % 24);
    m.Tone(0.0f, 0.15f, Note(pitch), Note(pitch), Wave::Sine, 0.5f, 0.06f);
    clip.samples = m.Finish(0.6f);
    return clip;
}

std::vector<std::uint8_t> ClipSynth::EncodeWav(const PcmClip& clip) {
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
    std::size_t at = 0;
    const auto tag = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<std::uint8_t>(four[i]);
    };
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (float s : clip.samples) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put(static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

}  // namespace Backends
