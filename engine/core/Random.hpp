#pragma once

#include <cstdint>

namespace Engine {

// The game's one random source (xoshiro128**): the same seed gives the same draws on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x5EED) { SetSeed(seed); }
    void SetSeed(std::uint64_t seed);

    // Uniform in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform in [min, max): the maximum excluded; `min` when max <= min.
    int Range(int min, int max);
    // Uniform in [0, 1], both ends included.
    float Value() { return Range(0.0f, 1.0f); }
    std::uint32_t NextUInt();
    // The mapping of one 32-bit draw onto [0, 1]: 0 gives exactly 0, all ones exactly 1.
    static double UnitFromBits(std::uint32_t bits);
    // A number that changes with every draw: two sources that gave the same draws give the same one.
    std::uint64_t StateDigest() const {
        return (std::uint64_t{_s[0]} << 32 | _s[1]) ^ ((std::uint64_t{_s[2]} << 32 | _s[3]) * 0x9E3779B97F4A7C15ull);
    }

private:
    std::uint32_t _s[4]{};
};

}  // namespace Engine
