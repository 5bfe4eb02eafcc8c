#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/autoplay/AutoplayBot.hpp"

namespace Sim {

// A kind of player as data/sim/profiles.json describes it.
struct Profile {
    std::string name;   // [A-Za-z0-9_-]+, the key in every result file
    std::string label;  // for people
    float skill = 0.9f;
    float reactionSeconds = 0.0f;        // mean delay of a touch after its decision
    float reactionSpreadSeconds = 0.0f;  // one standard deviation of that delay
    float tapsPerSecond = 8.0f;
    float adChance = 0.0f;
    Ostrel::Autoplay::BotSettings::Shop shop = Ostrel::Autoplay::BotSettings::Shop::Never;
    int saveUp = 0;
};

// Reads the profiles file. On a fault: nothing, and `error` names the file, the profile and the field.
std::optional<std::vector<Profile>> LoadProfiles(const std::filesystem::path& file, std::string& error);
// The same from text; `file` is only named in the error.
std::optional<std::vector<Profile>> ParseProfiles(const std::string& text, const std::string& file,
                                                  std::string& error);

}  // namespace Sim
