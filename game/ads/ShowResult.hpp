#pragma once

#include <cstdint>

namespace Ads {

// How one rewarded request ended. The codes may be stored; never renumber them.
enum class ShowResult : std::int32_t {
    Failed = 0,    // no video could be shown
    Skipped = 1,   // closed before it granted its reward
    Finished = 2,  // watched to the reward
};

}  // namespace Ads
