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
    ShaveLoop = 12,     // the trimmer's buzz while it cuts (looped)
    Snip = 13,          // one hair cut
    RaceTap = 14,       // one tap of the race
    ComboUp = 15,       // the combo went up
    MusicPlay = 16,     // the music under play (looped)
    MusicWindows = 17,  // the music of the start, shop and end windows (looped)
};

}  // namespace Ostrel::Managers::AudioSystem

template <>
struct Engine::EnumNames<Ostrel::Managers::AudioSystem::UISounds> {
    static constexpr std::array<std::string_view, 18> names{
        "Fireworks",    "Click",        "GatePositive", "Winner",    "Coins",        "BulletHit",
        "Defeat",       "RouletteLoop", "BuySkin",      "GateNegative", "StartShot", "DefeatScream",
        "ShaveLoop",    "Snip",         "RaceTap",      "ComboUp",   "MusicPlay",    "MusicWindows"};
};
