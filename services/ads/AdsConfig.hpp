#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.hpp"

namespace Services {

// The ad unit ids of one platform's build, one per placement.
struct AdUnitIds {
    std::string bannerId;
    std::string interId;   // the ordinary interstitial
    std::string startId;   // the start interstitial
    std::string rewardId;  // the rewarded video

    void DescribeFields(Engine::FieldVisitor& f);
};

// How the local ad network behaves: what a real mediated network does to the game, set from data
// and overridable per run (ApplyAdsOverrides). Probabilities are 0 to 1, times are seconds.
struct LocalAdSettings {
    // The longest latency, countdown and auto-close, from data or --ads: an advert that takes longer
    // to load or to close is one the player never sees end.
    static constexpr float MaxSeconds = 60.0f;

    float fill = 1.0f;            // chance that a load that did not fail gets an advert
    float latency = 1.0f;         // from LoadAd to its loaded or failed event
    float loadFail = 0.0f;        // chance that a load fails with an error (before fill is drawn)
    float showFail = 0.0f;        // chance that a show fails after Show returned true
    float skip = 0.0f;            // chance that the player closes a full-screen advert early
    float duplicateClose = 0.0f;  // chance that a closed advert reports its close twice
    float countdown = 5.0f;       // a house advert's countdown before its close button (and reward)
    float autoClose = -1.0f;      // closes the advert this long after the close button; negative: never
    std::uint32_t seed = 1;       // of the draws above

    void DescribeFields(Engine::FieldVisitor& f);
    // Throws FieldError naming the field that is out of range.
    void Validate() const;
};

// One house advert the local network serves, in turn.
struct HouseAdvert {
    std::string title;
    std::string url;

    void DescribeFields(Engine::FieldVisitor& f);
};

// data/config/Ads.json: everything the advertising service is configured with.
struct AdsConfig {
    // The bounds Validate keeps the lists and texts in.
    static constexpr std::size_t MaxListEntries = 64;  // test devices, house adverts
    static constexpr std::size_t MaxTitle = 200;       // bytes of a house advert's title
    static constexpr std::size_t MaxText = 2048;       // bytes of an address or a unit id

    AdUnitIds android;
    AdUnitIds ios;
    // Devices served test adverts: 32 hexadecimal digits each.
    std::vector<std::string> testDeviceIds;
    LocalAdSettings network;
    std::vector<HouseAdvert> houseAdverts;

    void DescribeFields(Engine::FieldVisitor& f);
    void Validate() const;
};

// Applies a per-run override such as "fill=0.8,latency=1.5,show-fail=0.1,skip=0.2,seed=3" to
// `settings`. Keys: fill, latency, load-fail, show-fail, skip, duplicate-close, countdown, auto-close,
// seed; a later key wins. Returns an empty string when it applied everything, else a message naming
// the bad key or value, and then `settings` is unchanged.
std::string ApplyAdsOverrides(std::string_view text, LocalAdSettings& settings);

}  // namespace Services
