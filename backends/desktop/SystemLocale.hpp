#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Backends {

// Reads an environment variable: its value, or nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The language a desktop session asks programs to speak, from the POSIX locale variables in the order
// gettext reads them: the ':'-separated LANGUAGE list first (its first usable entry), unless the locale
// itself is C or POSIX; then LC_ALL, LC_MESSAGES and LANG, the first one set. The result is a tag as
// Engine::LanguageTagOfLocale makes it ("zh-CN", "pt-BR"); empty for the C locale or nothing set.
std::string LanguageTagOfEnvironment(const EnvironmentReader& getenv);
// Every language of the environment in order of preference, as gettext tries its catalogues: each
// readable entry of the LANGUAGE list (not under C or POSIX), then the locale's own language, so that
// a program without texts in the first one speaks the next it has ("LANGUAGE=fr:de" gives German to
// a program with German and no French). Empty for the C locale or nothing set; no tag twice.
std::vector<std::string> LanguageTagsOfEnvironment(const EnvironmentReader& getenv);

}  // namespace Backends
