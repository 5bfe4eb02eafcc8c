#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Fields.hpp"

namespace Ostrel::Data {

// The values are what data files and the save file store; never renumber them.
enum class ObstacleType : std::int32_t { Acne = 0, Mole = 1, TorusBlue = 2, TorusPink = 3, TorusPurple = 4 };

enum class Skin : std::int32_t {
    Chainsaw = 0,
    CreditCard = 1,
    ShavingMachine = 2,
    Knife = 3,
    RazorBlue = 4,
    RazorPink = 5,
    Shovel = 6,
    GrassCutter = 7,
    Machete = 8,
};

enum class RoadType : std::int32_t { Curve = 0, Forward = 1 };

enum class MathType : std::int32_t { Sum = 0, Sub = 1, Mul = 2, Div = 3 };

}  // namespace Ostrel::Data

// Data files may name the values ("Mole") or give their numbers (1).
template <>
struct Engine::EnumNames<Ostrel::Data::ObstacleType> {
    static constexpr std::array<std::string_view, 5> names{"Acne", "Mole", "TorusBlue", "TorusPink",
                                                           "TorusPurple"};
};

template <>
struct Engine::EnumNames<Ostrel::Data::Skin> {
    static constexpr std::array<std::string_view, 9> names{"Chainsaw", "CreditCard",  "ShavingMachine",
                                                           "Knife",    "RazorBlue",   "RazorPink",
                                                           "Shovel",   "GrassCutter", "Machete"};
};

template <>
struct Engine::EnumNames<Ostrel::Data::RoadType> {
    static constexpr std::array<std::string_view, 2> names{"Curve", "Forward"};
};

template <>
struct Engine::EnumNames<Ostrel::Data::MathType> {
    static constexpr std::array<std::string_view, 4> names{"Sum", "Sub", "Mul", "Div"};
};


namespace Ostrel::Data {

// The name of a value for messages ("Mole"), or its number when it has none.
template <class E>
std::string EnumLabel(E value) {
    const auto i = static_cast<std::size_t>(value);
    const auto& names = Engine::EnumNames<E>::names;
    return i < names.size() ? std::string(names[i]) : std::to_string(static_cast<std::int32_t>(value));
}

// Whether a number read from data is one of the enumeration's values.
template <class E>
bool IsDefined(E value) {
    return static_cast<std::int32_t>(value) >= 0 &&
           static_cast<std::size_t>(value) < Engine::EnumNames<E>::names.size();
}

}  // namespace Ostrel::Data
