#pragma once

namespace Ostrel::Data {

// Keys shared between the subsystems that use one stored preference or switch.
struct GameKeys {
    GameKeys() = delete;

    // Names the ads-disabled switch; the switch lives in memory, nothing is stored under it.
    static constexpr const char* ADS_DISABLED = "ads_disabled";
    // The integer preference that stays 1 until the first load after installation has finished.
    static constexpr const char* FIRST_LOAD = "first_load";
};

}  // namespace Ostrel::Data
