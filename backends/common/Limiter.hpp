#pragma once

#include <cstddef>

namespace Backends {

// Keeps a mix of float samples under a ceiling, so that sounds summed past full scale are turned down
// instead of clipped. Frames are `channels` interleaved samples; the gain drops at once to what the
// loudest sample of a frame needs and comes back to 1 over `releaseSeconds`, so a loud moment is heard
// a little quieter, never torn. Below the ceiling the mix passes unchanged.
class Limiter {
public:
    Limiter(int sampleRate, int channels, float ceiling = 0.89f, float releaseSeconds = 0.2f);

    void Process(float* samples, std::size_t sampleCount);
    float Gain() const { return _gain; }
    float Ceiling() const { return _ceiling; }

private:
    int _channels;
    float _ceiling;
    float _release;  // the share of the way back to full gain made each frame
    float _gain = 1.0f;
};

}  // namespace Backends
