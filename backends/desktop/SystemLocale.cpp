/*
 * Turns the POSIX locale variables, read through a function passed in, into an ordered list of
 * language tags without repeats; the single-language form is just the head of that list.
 */
#include "backends/desktop/SystemLocale.hpp"

#include <algorithm>
#include <string_view>

#include "engine/core/DeviceLanguage.hpp"

namespace Backends {

std::string LanguageTagOfEnvironment(const EnvironmentReader& getenv) {
    const std::vector<std::string> tags = LanguageTagsOfEnvironment(getenv);
    return tags.empty() ? std::string() : tags.front();
}

std::vector<std::string> LanguageTagsOfEnvironment(const EnvironmentReader& getenv) {
    // Unset and empty variables both come out as an empty view, so the search below passes over an
    // empty LC_ALL to the next name.
    auto value = [&](const char* name) -> std::string_view {
        const char* v = getenv(name);
        return v ? std::string_view(v) : std::string_view();
    };
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (!(locale = value(name)).empty())
            break;
    const std::string localeTag = Engine::LanguageTagOfLocale(locale);
    std::vector<std::string> tags;
    const auto add = [&](std::string tag) {
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(std::move(tag));
    };
    // LANGUAGE only refines a real locale: under C (or with nothing set) programs stay untranslated.
    if (!localeTag.empty()) {
        std::string_view list = value("LANGUAGE");
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            add(Engine::LanguageTagOfLocale(list.substr(0, colon)));
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    // Comes last, as the fallback behind the LANGUAGE entries; it is dropped if empty or already
    // listed.
    add(localeTag);
    return tags;
}

}  // namespace Backends
