// The command line's own value parsers: the advert override of "--ads" and the language of "--language".
// (The rest of the command line is read inside main with CLI11 and is not reached from here.)

#include <string>

#include "FuzzSupport.hpp"
#include "game/localization/LanguageCodes.hpp"
#include "services/ads/AdsConfig.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = FuzzSupport::Bytes(data, size);
    Services::LocalAdSettings settings;
    (void)Services::ApplyAdsOverrides(text, settings);
    (void)OstrelTools::LanguageTagOfOption(text);
    return 0;
}
