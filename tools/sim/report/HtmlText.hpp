#pragma once

#include <string>
#include <string_view>

namespace Sim {

// Text made safe to stand in HTML, between tags or inside a quoted attribute.
std::string EscapeHtml(std::string_view text);

// A figure as the markup carries it: up to 6 significant digits in the C locale ("0.333333", "12").
std::string DataNumber(double value);

// A figure as a reader sees it: `decimals` places, the C locale, no "-0".
std::string Fixed(double value, int decimals);

// A share as a percentage with no decimals ("33%").
std::string Percent(double share);

}  // namespace Sim
