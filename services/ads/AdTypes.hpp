#pragma once

#include <string>
#include <vector>

namespace Services {

// The advert formats of the mobile ads service.
enum class AdFormat { Banner, Interstitial, Rewarded };

const char* AdFormatName(AdFormat format);

// Where the banner stands on the screen.
enum class AdPosition { Top, Bottom };

// A banner's size. The game asks for the anchored adaptive size at the full width of the screen in
// the current orientation: the network picks the height for that width.
struct AdSize {
    enum class Kind { AnchoredAdaptive, Fixed };
    static constexpr int FullWidth = -1;

    Kind kind = Kind::AnchoredAdaptive;
    int widthDp = FullWidth;  // density-independent pixels; FullWidth: the screen's width
    int heightDp = 0;         // Fixed only

    static AdSize CurrentOrientationAnchoredAdaptive(int widthDp) {
        return {Kind::AnchoredAdaptive, widthDp, 0};
    }
    static AdSize Banner() { return {Kind::Fixed, 320, 50}; }
};

// One ad request. The game sends empty ones (no keywords, no extras); which devices get test adverts
// is the service's request configuration, not the request's.
struct AdRequest {
    std::vector<std::string> keywords;
};

// What applies to every request made after it: the devices that are served test adverts.
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

// A failed load or show. The text is what the game prints ("ADS: Banner LoadAd FAILED: " + text).
struct AdError {
    enum Code : int { InternalError = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3, NotReady = 4 };
    int code = InternalError;
    std::string message;

    std::string ToString() const;
};

// What a watched rewarded advert grants, as the network reports it.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// The state of each ad network adapter when the service's start-up completes.
struct AdapterStatus {
    std::string name;
    bool ready = false;
    std::string description;
};

struct InitializationStatus {
    std::vector<AdapterStatus> adapters;
};

}  // namespace Services
