#pragma once

// The checks of the game's command-line options, shared by the desktop program and the web page's.

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "game/localization/LanguageCodes.hpp"

namespace AppOptions {

// A number option's check: NaN and infinities are never a count, a time or a chance, and the bounds
// are named as a player would write them (CLI11's own ranges print the largest double in full).
inline CLI::Validator NumberCheck(double low, bool lowIncluded, std::optional<double> high,
                                  const std::string& name) {
    const auto shown = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    std::string description;
    if (high)
        description = "from " + shown(low) + " to " + shown(*high);
    else
        description = lowIncluded ? shown(low) + " or more" : "above " + shown(low);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size())
                return "\"" + text + "\" is not a number";
            if (!std::isfinite(value))
                return "\"" + text + "\" is not a finite number";
            const bool tooLow = lowIncluded ? value < low : value <= low;
            if (tooLow || (high && value > *high))
                return "\"" + text + "\" is out of range: it must be " + description;
            return {};
        },
        "NUMBER " + description, name);
}

inline const CLI::Validator kPositive = NumberCheck(0.0, false, std::nullopt, "POSITIVE");
inline const CLI::Validator kNonNegative = NumberCheck(0.0, true, std::nullopt, "NONNEGATIVE");

// --language: one of the game's codes or a locale, as a language tag.
inline std::string LanguageOption(std::string value) {
    std::string tag = OstrelTools::LanguageTagOfOption(value);
    if (tag.empty())
        throw CLI::ValidationError("\"" + value + "\" is neither a language code nor a locale");
    return tag;
}

}  // namespace AppOptions
