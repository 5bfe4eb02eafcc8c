/*
 * Turns a 64-bit seed into four words of state and draws 32-bit numbers from them, which the two
 * Range methods map onto an interval. Each draw advances the shared state, so the results depend
 * on the order and number of calls since SetSeed.
 */
#include "engine/core/Random.hpp"

namespace Engine {

namespace {
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::SetSeed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // Both calls advance x, and the mixing is one-to-one, so a and b differ and the state cannot
    // be all zeros, from which the generator would never leave.
    const std::uint64_t a = SplitMix(x), b = SplitMix(x);
    _s[0] = static_cast<std::uint32_t>(a);
    _s[1] = static_cast<std::uint32_t>(a >> 32);
    _s[2] = static_cast<std::uint32_t>(b);
    _s[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextUInt() {
    // The result and t both use the second word before the lines below change it; reordering them
    // changes the sequence.
    const std::uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

double Random::UnitFromBits(std::uint32_t bits) {
    // 24 bits over [0, 2^24 - 1] divided by 2^24 - 1 reaches both 0 and 1 exactly.
    return static_cast<double>(bits >> 8) / static_cast<double>((1u << 24) - 1u);
}

float Random::Range(float min, float max) {
    const double u = UnitFromBits(NextUInt());
    // Computed in double, because max - min can overflow a float, as with -3e38 and 3e38.
    const double v = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * u;
    return static_cast<float>(v);
}

int Random::Range(int min, int max) {
    // An empty range takes no draw, so the sequence does not advance.
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-and-reject: no bias for spans that do not divide 2^32.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span: for span 6 it is 4, so low values 0 to 3 are drawn again. It is
        // less than span, hence the cheaper test first.
        const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

}  // namespace Engine
