#include "backends/common/Limiter.hpp"

#include <algorithm>
#include <cmath>

namespace Backends {

Limiter::Limiter(int sampleRate, int channels, float ceiling, float releaseSeconds)
    : _channels(std::max(1, channels)), _ceiling(std::clamp(ceiling, 0.01f, 1.0f)) {
    const float frames = std::max(1.0f, static_cast<float>(std::max(sampleRate, 1)) * std::max(releaseSeconds, 0.0f));
    _release = 1.0f - std::exp(-1.0f / frames);
}

void Limiter::Process(float* samples, std::size_t sampleCount) {
    const auto channels = static_cast<std::size_t>(_channels);
    for (std::size_t frame = 0; frame + channels <= sampleCount; frame += channels) {
        float peak = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const float s = samples[frame + c];
            // A NaN from a broken clip would poison the gain; it is heard as silence.
            if (!std::isfinite(s))
                samples[frame + c] = 0.0f;
            else
                peak = std::max(peak, std::abs(s));
        }
        const float needed = peak > _ceiling ? _ceiling / peak : 1.0f;
        if (needed < _gain)
            _gain = needed;
        else
            _gain += (needed - _gain) * _release;
        // The gain that comes back may not take this frame over the ceiling.
        const float gain = std::min(_gain, needed);
        if (gain < 1.0f)
            for (std::size_t c = 0; c < channels; ++c)
                samples[frame + c] *= gain;
    }
}

}  // namespace Backends
