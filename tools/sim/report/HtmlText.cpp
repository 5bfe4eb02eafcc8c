/*
 * Turns text and numbers into strings for HTML markup; Percent is built on Fixed, and non-finite
 * numbers get a plain substitute.
 */
#include "tools/sim/report/HtmlText.hpp"

#include <cmath>
#include <cstdio>

namespace Sim {

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass over the input means the ampersands written here are not escaped a second
    // time.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DataNumber(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    char buffer[32];
    // Negative zero compares equal to 0, so it is replaced and prints as "0".
    std::snprintf(buffer, sizeof buffer, "%.6g", value == 0 ? 0.0 : value);
    return buffer;
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return "-";
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // -0.004 at 2 decimals prints as "-0.00", which holds nothing but "-", "0" and ".", so the
    // sign goes; "-0.01" keeps it.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string Percent(double share) {
    return Fixed(share * 100.0, 0) + "%";
}

}  // namespace Sim
