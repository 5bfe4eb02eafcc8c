#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The language a device is set to, as games tell them apart: Chinese comes as its simplified and its
// traditional script.
enum class DeviceLanguage {
    Unknown,
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
};

// The English name of a language ("ChineseSimplified"), for log lines.
std::string_view DeviceLanguageName(DeviceLanguage language);

// The language of a tag in the form the platform reports ("en", "pt-BR", "zh-Hans", "zh-TW",
// "sr-Latn-RS"). Chinese is simplified with the script Hans or a region of mainland China, Singapore
// or Malaysia, traditional with the script Hant or Taiwan, Hong Kong or Macau, and simplified when
// the tag says neither. Unknown for an empty tag or a language outside the list.
DeviceLanguage DeviceLanguageOfTag(std::string_view tag);

// A locale name or a language tag ("zh_CN.UTF-8", "pt_BR", "zh_Hant", "sr_RS@latin", "de-DE") as a
// tag: the language in lower case, then the script in title case, then the region in upper case,
// joined by '-' ("zh-CN", "pt-BR", "zh-Hant", "sr-Latn-RS"). Empty for "C", "POSIX", an empty string
// or a name whose language is not two or three letters.
std::string LanguageTagOfLocale(std::string_view locale);

}  // namespace Engine
