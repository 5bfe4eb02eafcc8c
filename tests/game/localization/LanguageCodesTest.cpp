/*
 * Checks the helpers that judge language strings: LanguageTagOfOption turns a game code or a
 * locale into a language tag, and IsLanguageCode accepts six upper-case codes.
 */
#include <gtest/gtest.h>

#include "game/localization/LanguageCodes.hpp"

namespace {

TEST(LanguageCodes, TheLanguageOptionTakesGameCodesOrLocales) {
    struct Case {
        const char* value;
        const char* tag;
    };
    // Game codes work in either case. A locale loses its encoding and gets a hyphen, so
    // "pt_BR.UTF-8" gives "pt-BR"; what is not understood gives "".
    const Case cases[] = {
        {"EN", "en"},
        {"RU", "ru"},
        {"CN", "zh-Hans"},
        {"cn", "zh-Hans"},
        {"JP", "ja"},
        {"jp", "ja"},
        {"DE", "de"},
        {"PT", "pt"},
        {"ko", "ko"},
        {"zh_TW", "zh-TW"},
        {"pt_BR.UTF-8", "pt-BR"},
        {"ja-JP", "ja-JP"},
        {"C", ""},
        {"", ""},
        {"Japanese", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OstrelTools::LanguageTagOfOption(c.value), c.tag) << c.value;
}

TEST(LanguageCodes, OnlyTheSixCodesAreLanguages) {
    for (const char* code : {"EN", "RU", "CN", "JP", "DE", "PT"})
        EXPECT_TRUE(OstrelTools::IsLanguageCode(code)) << code;
    // Case matters here: "en" is refused although "EN" is accepted.
    for (const char* other : {"en", "KO", "ZH", "FR", "", "screen"})
        EXPECT_FALSE(OstrelTools::IsLanguageCode(other)) << other;
}

}  // namespace
