#pragma once

#include <spdlog/fmt/fmt.h>

#include "engine/core/Fields.hpp"

namespace Ostrel::Data {

// Upper and lower bounds of designer values. They are far wider than any shipped value and keep out
// what no level could be built or played with; NaN passes neither. Each throws Engine::FieldError:
// "SectorLenght must be at most 1000 (it is 1e+30): <why>".
template <class T>
void RequireAtMost(const char* name, T value, T high, const char* why) {
    if (!(value <= high))
        throw Engine::FieldError(fmt::format("{} must be at most {} (it is {}): {}", name, high, value, why));
}

template <class T>
void RequireAtLeast(const char* name, T value, T low, const char* why) {
    if (!(value >= low))
        throw Engine::FieldError(fmt::format("{} must be at least {} (it is {}): {}", name, low, value, why));
}

}  // namespace Ostrel::Data
