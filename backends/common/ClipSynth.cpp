#include "backends/common/ClipSynth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace Backends {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

enum class Wave { Sine, Triangle, Square, Saw };

float Oscillator(Wave wave, float phase) {
    const float p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTau * p);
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

// Writes sounds into one buffer; every sound is added at its start time.
class Mixer {
public:
    Mixer(int rate, float seconds)
        : _rate(rate),
          _samples(static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(rate))) {}

    // A tone gliding from `f0` to `f1` Hz, with a quick attack and an exponential fade (`decay`: seconds
    // to fall to about a third).
    void Tone(float start, float length, float f0, float f1, Wave wave, float gain, float decay) {
        double phase = 0.0;
        ForSpan(start, length, [&](float t, float& out) {
            const float f = f0 + (f1 - f0) * (t / length);
            phase += f / static_cast<float>(_rate);
            out += gain * Envelope(t, length, decay) * Oscillator(wave, static_cast<float>(phase));
        });
    }

    // Noise through a one-pole low-pass (`brightness` 0 to 1: dull to hissing).
    void Noise(float start, float length, float gain, float decay, float brightness) {
        float low = 0.0f;
        ForSpan(start, length, [&](float t, float& out) {
            _seed = _seed * 1664525u + 1013904223u;
            const float white = static_cast<float>(_seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            low += (white - low) * std::clamp(brightness, 0.01f, 1.0f);
            out += gain * Envelope(t, length, decay) * low;
        });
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
    static float Envelope(float t, float length, float decay) {
        const float attack = std::min(0.004f, length * 0.1f);
        const float release = std::min(0.01f, length * 0.2f);
        float e = std::exp(-t / std::max(decay, 1e-4f));
        if (t < attack)
            e *= t / attack;
        if (t > length - release)
            e *= std::max(0.0f, (length - t) / release);
        return e;
    }

    template <class F>
    void ForSpan(float start, float length, F&& f) {
        const auto first = static_cast<std::size_t>(std::max(0.0f, start) * static_cast<float>(_rate));
        const auto count = static_cast<std::size_t>(std::max(0.0f, length) * static_cast<float>(_rate));
        for (std::size_t i = 0; i < count && first + i < _samples.size(); ++i)
            f(static_cast<float>(i) / static_cast<float>(_rate), _samples[first + i]);
    }

    int _rate;
    std::vector<float> _samples;
    std::uint32_t _seed = 0x2545F491u;
};

using Recipe = std::function<void(Mixer&)>;

struct Entry {
    std::string_view name;
    float seconds;
    Recipe make;
};

const std::array<Entry, 12>& Recipes() {
    static const std::array<Entry, 12> recipes{{
        {"click", 0.05f,
         [](Mixer& m) {
             m.Noise(0.0f, 0.02f, 0.6f, 0.004f, 0.9f);
             m.Tone(0.0f, 0.04f, 2200.0f, 1800.0f, Wave::Sine, 0.5f, 0.008f);
         }},
        {"coins", 0.35f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.12f, Note(26), Note(26), Wave::Square, 0.3f, 0.05f);
             m.Tone(0.07f, 0.28f, Note(31), Note(31), Wave::Square, 0.3f, 0.09f);
         }},
        {"gate_positive", 0.4f,
         [](Mixer& m) {
             m.Tone(0.0f, 0.18f, Note(15), Note(15), Wave::Triangle, 0.5f, 0.1f);
             m.Tone(0.1f, 0.3f, Note(22), Note(22), Wave::Triangle, 0.5f, 0.12f);
         }},
        {"gate_negative", 0.4f,
         [](Mixer& m) { m.Tone(0.0f, 0.38f, 320.0f, 140.0f, Wave::Square, 0.4f, 0.2f); }},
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
             m.Tone(0.0f, 0.78f, 620.0f, 240.0f, Wave::Saw, 0.35f, 0.6f);
             m.Tone(0.0f, 0.78f, 1240.0f, 480.0f, Wave::Sine, 0.2f, 0.5f);
             m.Noise(0.0f, 0.78f, 0.08f, 0.5f, 0.6f);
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
    }};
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

PcmClip ClipSynth::Make(std::string_view clipName, int sampleRate) {
    PcmClip clip;
    clip.sampleRate = std::max(sampleRate, 8000);
    if (const Entry* e = RecipeFor(clipName)) {
        Mixer m(clip.sampleRate, e->seconds);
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
