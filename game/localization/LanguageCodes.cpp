/*
 * Recognises the codes of the game's languages and turns an option's value into a language tag.
 */
#include "game/localization/LanguageCodes.hpp"

#include <cctype>

namespace OstrelTools {

bool IsLanguageCode(std::string_view name) {
    for (const auto& [language, code] : kSystemLanguagesToCodes)
        if (code == name)
            return true;
    return false;
}

std::string LanguageTagOfOption(std::string_view value) {
    struct CodeTag {
        std::string_view code;
        std::string_view tag;
    };
    static constexpr CodeTag kTags[] = {{"EN", "en"}, {"RU", "ru"}, {"CN", "zh-Hans"},
                                        {"JP", "ja"}, {"DE", "de"}, {"PT", "pt"}};
    std::string upper(value);
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& t : kTags)
        if (t.code == upper)
            return std::string(t.tag);
    // Passes on the value as it was typed: "pt_BR" matches no row as "PT_BR".
    return Engine::LanguageTagOfLocale(value);
}

}  // namespace OstrelTools
