#pragma once

#include <cstdint>

namespace Ads {

// The codes may be stored in data files; never renumber them.
enum class InterstitialType : std::int32_t {
    Interstitial = 0,       // the ordinary interstitial between levels
    InterstitialStart = 1,  // the one shown at the first level load of a run
};

}  // namespace Ads
