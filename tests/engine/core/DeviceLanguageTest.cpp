/*
 * Checks two pure conversions with tables of cases: a system locale name to a language tag, and a
 * tag to a DeviceLanguage value. Each table row is independent, and a failure prints the input
 * that caused it.
 */
#include <gtest/gtest.h>

#include "engine/core/DeviceLanguage.hpp"

using Engine::DeviceLanguage;

namespace {

struct LocaleCase {
    const char* locale;
    const char* tag;
};

// The encoding is dropped, the underscore becomes a hyphen and letter case is normalised, so
// "EN_us" gives "en-US". A "@latin" modifier turns into a script placed before the region,
// "sr-Latn-RS", while "@euro" leaves no trace. Names that hold no usable language give an empty
// tag.
TEST(DeviceLanguage, LocaleNamesBecomeTags) {
    const LocaleCase cases[] = {
        {"zh_CN.UTF-8", "zh-CN"},
        {"zh_TW", "zh-TW"},
        {"zh_Hant", "zh-Hant"},
        {"zh-Hans-CN", "zh-Hans-CN"},
        {"pt_BR", "pt-BR"},
        {"de_DE.ISO-8859-1@euro", "de-DE"},
        {"sr_RS.UTF-8@latin", "sr-Latn-RS"},
        {"EN_us", "en-US"},
        {"es-419", "es-419"},
        {"ja", "ja"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"x", ""},
        {"english", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::LanguageTagOfLocale(c.locale), c.tag) << c.locale;
}

struct TagCase {
    const char* tag;
    DeviceLanguage language;
};

// A script outranks the region: "zh-Hant-CN" is Traditional although "zh-CN" is Simplified.
// Without a script the region decides, and a bare "zh" counts as Simplified. A raw locale name
// such as "zh_TW.UTF-8" is accepted too, and unlisted languages give Unknown.
TEST(DeviceLanguage, TagsTellSimplifiedChineseFromTraditional) {
    const TagCase cases[] = {
        {"zh-Hans", DeviceLanguage::ChineseSimplified},
        {"zh-CN", DeviceLanguage::ChineseSimplified},
        {"zh-SG", DeviceLanguage::ChineseSimplified},
        {"zh", DeviceLanguage::ChineseSimplified},
        {"zh-Hant", DeviceLanguage::ChineseTraditional},
        {"zh-TW", DeviceLanguage::ChineseTraditional},
        {"zh-HK", DeviceLanguage::ChineseTraditional},
        {"zh-Hant-CN", DeviceLanguage::ChineseTraditional},
        {"zh-Hans-HK", DeviceLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", DeviceLanguage::ChineseTraditional},
        {"en-GB", DeviceLanguage::English},
        {"ru", DeviceLanguage::Russian},
        {"ja-JP", DeviceLanguage::Japanese},
        {"de-CH", DeviceLanguage::German},
        {"pt-BR", DeviceLanguage::Portuguese},
        {"pt-PT", DeviceLanguage::Portuguese},
        {"ko-KR", DeviceLanguage::Korean},
        {"fr", DeviceLanguage::French},
        {"nb-NO", DeviceLanguage::Norwegian},
        {"iw", DeviceLanguage::Hebrew},
        {"tlh", DeviceLanguage::Unknown},
        {"", DeviceLanguage::Unknown},
        {"C", DeviceLanguage::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::DeviceLanguageName(Engine::DeviceLanguageOfTag(c.tag)),
                  Engine::DeviceLanguageName(c.language))
            << c.tag;
}

}  // namespace
