/*
 * Checks how the locale variables of a desktop session become language tags, first the single
 * preferred tag and then the whole ordered list. Each test is a table of made-up environments,
 * handed to the code under test through a lookup function, so the real environment of the process
 * is neither read nor changed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/desktop/SystemLocale.hpp"

namespace {

// A variable missing from the map is unset, while one mapped to "" is set but empty.
struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> variables;
    const char* tag;
};

TEST(SystemLocale, TheLanguageADesktopSessionAsksFor) {
    // LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE goes before the winner, but only
    // when the winner names a real locale, not C, POSIX or nothing.
    const EnvironmentCase cases[] = {
        {"nothing set", {}, ""},
        {"LANG alone", {{"LANG", "zh_CN.UTF-8"}}, "zh-CN"},
        {"LC_MESSAGES over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "pt_BR.UTF-8"}}, "pt-BR"},
        {"LC_ALL over both",
         {{"LANG", "en_US"}, {"LC_MESSAGES", "pt_BR"}, {"LC_ALL", "ja_JP.UTF-8"}},
         "ja-JP"},
        {"an empty LC_ALL does not count", {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "de-DE"},
        {"LANGUAGE list first", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:zh_CN:en"}}, "zh-TW"},
        {"LANGUAGE skips what it cannot read", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":C:ru"}}, "ru"},
        {"LANGUAGE ignored under C", {{"LC_ALL", "C"}, {"LANGUAGE", "ru"}, {"LANG", "de_DE"}}, ""},
        {"LANGUAGE ignored with no locale", {{"LANGUAGE", "ru"}}, ""},
        {"POSIX", {{"LANG", "POSIX"}}, ""},
        {"script name", {{"LANG", "zh_Hant"}}, "zh-Hant"},
    };
    for (const auto& c : cases) {
        // Answers as getenv does, with null for an unset variable. The pointer refers to the
        // string in the table, which outlives the call.
        const auto read = [&](const char* name) -> const char* {
            const auto it = c.variables.find(name);
            return it == c.variables.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(Backends::LanguageTagOfEnvironment(read), c.tag) << c.name;
    }
}

// The list holds the readable LANGUAGE entries in order, then the locale, each tag once:
// de_DE:fr:de_DE with LANG=de_DE gives de-DE, fr.
TEST(SystemLocale, EveryLanguageOfTheSessionInOrder) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
        {"LANGUAGE then the locale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, {"fr", "de", "en-US"}},
        {"LANGUAGE before LC_ALL", {{"LC_ALL", "ru_RU.UTF-8"}, {"LANGUAGE", "fr_FR:ja_JP"}},
         {"fr-FR", "ja-JP", "ru-RU"}},
        {"no tag twice", {{"LANG", "de_DE"}, {"LANGUAGE", "de_DE:fr:de_DE"}}, {"de-DE", "fr"}},
        {"empty and C entries skipped", {{"LANG", "en_US"}, {"LANGUAGE", "::C:pt_BR:"}}, {"pt-BR", "en-US"}},
        {"LANGUAGE ignored under C", {{"LC_ALL", "C"}, {"LANGUAGE", "fr:de"}}, {}},
    };
    for (const Case& c : cases) {
        const auto read = [&](const char* name) -> const char* {
            const auto it = c.variables.find(name);
            return it == c.variables.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(Backends::LanguageTagsOfEnvironment(read), c.tags) << c.name;
    }
}

}  // namespace
