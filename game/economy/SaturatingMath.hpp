#pragma once

#include <cstdint>
#include <limits>

namespace Ostrel::Managers {

// Score and coin sums stop at the 32-bit limits instead of wrapping: a signed overflow would be
// undefined, and a player who somehow reaches the limit should keep it rather than go negative.
constexpr int ClampToInt(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(value < lo ? lo : (value > hi ? hi : value));
}

constexpr int SaturatingAdd(int a, int b) {
    return ClampToInt(std::int64_t{a} + std::int64_t{b});
}
constexpr int SaturatingSub(int a, int b) {
    return ClampToInt(std::int64_t{a} - std::int64_t{b});
}
constexpr int SaturatingMul(int a, int b) {
    return ClampToInt(std::int64_t{a} * std::int64_t{b});
}

}  // namespace Ostrel::Managers
