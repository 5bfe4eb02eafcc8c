#pragma once

// The checks of the game's command-line options, shared by the desktop program (main.cpp) and the web
// page's (WebMain.cpp): numbers are read with the engine's one reader of numbers people write.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/NumberText.hpp"
#include "game/localization/LanguageCodes.hpp"

namespace AppOptions {

inline std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A real number `text` from `low` to `high` (`low` itself only when lowIncluded), read with the one
// reader of numbers that people write (Engine::ReadReal, or ReadRealAsFloat for a float option): empty
// when it is one, else the message. NaN and infinities are never a count, a time or a chance, and the
// bounds are named as a player would write them (CLI11's own ranges print the largest double in full).
inline std::string RealFault(const std::string& text, double low, bool lowIncluded, double high, bool asFloat,
                             double* read = nullptr) {
    double value = 0.0;
    float single = 0.0f;
    const Engine::NumberFault fault =
        asFloat ? Engine::ReadRealAsFloat(text, single) : Engine::ReadReal(text, value);
    if (asFloat)
        value = single;
    switch (fault) {
        case Engine::NumberFault::None:
        case Engine::NumberFault::TooLarge:  // beyond a float: out of the option's range too
            break;
        case Engine::NumberFault::NotANumber:
            return "\"" + text + "\" is not a number";
        case Engine::NumberFault::NotFinite:
            return "\"" + text + "\" is not a finite number";
        case Engine::NumberFault::TooSmall:
            return "\"" + text + "\" is too close to 0 to be told from it: write 0 or a larger number";
    }
    const bool tooLow = lowIncluded ? value < low : value <= low;
    if (fault == Engine::NumberFault::TooLarge || tooLow || value > high)
        return "\"" + text + "\" is out of range: it must be " + (lowIncluded ? "from " : "above ") +
               Shown(low) + (lowIncluded ? " to " : " and at most ") + Shown(high);
    if (read)
        *read = value;
    return {};
}

// A number option's check (RealFault).
inline CLI::Validator NumberCheck(double low, bool lowIncluded, double high, const std::string& name,
                                  bool asFloat = false) {
    const std::string description = (lowIncluded ? "from " : "above ") + Shown(low) +
                                    (lowIncluded ? " to " : " and at most ") + Shown(high);
    return CLI::Validator([=](std::string& text) { return RealFault(text, low, lowIncluded, high, asFloat); },
                          "NUMBER " + description, name);
}

// A whole-number option's check, used as a transform: the text is read in decimal digits only (CLI11
// itself would read "010" as octal 8 and wrap "-1" round to the largest unsigned number), and is
// handed on written plainly, so that the option holds the number the check accepted.
inline CLI::Validator WholeCheck(std::int64_t low, std::uint64_t high, const std::string& name) {
    const std::string description = "from " + std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            Engine::WholeNumber n;
            switch (Engine::ReadWhole(text, low, high, n)) {
                case Engine::WholeFault::None:
                    break;
                case Engine::WholeFault::NotAWholeNumber:
                    return "\"" + text + "\" is not a whole number";
                case Engine::WholeFault::OutOfRange:
                    return "\"" + text + "\" is out of range: it must be " + description;
            }
            text = (n.negative && n.magnitude > 0 ? "-" : "") + std::to_string(n.magnitude);
            return {};
        },
        "WHOLE NUMBER " + description, name);
}

// --language: one of the game's codes or a locale, as a language tag.
inline std::string LanguageOption(std::string value) {
    std::string tag = OstrelTools::LanguageTagOfOption(value);
    if (tag.empty())
        throw CLI::ValidationError("\"" + value + "\" is neither a language code nor a locale");
    return tag;
}

}  // namespace AppOptions
