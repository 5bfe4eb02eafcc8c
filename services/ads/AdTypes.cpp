/*
 * Turns advert formats and errors into readable text; a format value outside the enumerators falls
 * past the switch and reads "advert".
 */
#include "services/ads/AdTypes.hpp"

namespace Services {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "advert";
}

std::string AdError::ToString() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

}  // namespace Services
