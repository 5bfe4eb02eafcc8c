#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/DeviceLanguage.hpp"

namespace OstrelTools {

// The languages the game's texts are written in, with the code the localization resource names each
// by, in this order. Every other device language has no code.
inline constexpr std::array<std::pair<Engine::DeviceLanguage, std::string_view>, 6> kSystemLanguagesToCodes{{
    {Engine::DeviceLanguage::English, "EN"},
    {Engine::DeviceLanguage::Russian, "RU"},
    {Engine::DeviceLanguage::ChineseSimplified, "CN"},
    {Engine::DeviceLanguage::Japanese, "JP"},
    {Engine::DeviceLanguage::German, "DE"},
    {Engine::DeviceLanguage::Portuguese, "PT"},
}};

// True exactly for the six codes above (case-sensitive).
bool IsLanguageCode(std::string_view name);

// The value of the --language option as the tag a platform reports: one of the six codes (in any
// case: "JP" and "jp" give "ja", "CN" gives "zh-Hans"), or else a locale or a language tag as
// Engine::LanguageTagOfLocale reads it ("ko", "pt_BR.UTF-8", "zh-TW"). Empty when it is neither.
std::string LanguageTagOfOption(std::string_view value);

}  // namespace OstrelTools
