/*
 * Gives each game sound a fixed number and a text name, so that data can refer to it by either.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Fields.hpp"

namespace Ostrel::Managers::AudioSystem {

// The game's sounds. The codes are stored in data files; never renumber them.
enum class UISounds : std::int32_t {
    Fireworks = 0,
    Click = 1,
    GatePositive = 2,
    Winner = 3,
    Coins = 4,
    BulletHit = 5,
    Defeat = 6,
    RouletteLoop = 7,
    BuySkin = 8,
    GateNegative = 9,
    StartShot = 10,
    DefeatScream = 11,
};

}  // namespace Ostrel::Managers::AudioSystem

template <>
struct Engine::EnumNames<Ostrel::Managers::AudioSystem::UISounds> {
    // Found by position, so the order must follow the codes: names[7] is "RouletteLoop" because
    // RouletteLoop is 7. A new sound needs its name here and a larger array size.
    static constexpr std::array<std::string_view, 12> names{
        "Fireworks",    "Click", "GatePositive", "Winner",       "Coins",     "BulletHit",
        "Defeat",       "RouletteLoop", "BuySkin", "GateNegative", "StartShot", "DefeatScream"};
};
