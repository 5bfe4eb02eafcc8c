/*
 * Turns text into numbers strictly: the whole text must parse, the result must fit, and the output
 * argument is written only on success. Reals go through strtod with its looser habits screened
 * out, and the float reader narrows what the double reader accepted. Whole numbers are gathered as
 * a sign and an unsigned magnitude, then checked against the caller's bounds.
 */
#include "engine/core/NumberText.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace Engine {

NumberFault ReadReal(std::string_view text, double& value) {
    // strtod skips leading blanks and reads "0x1p3" and "infinity" as well; a blank is not a digit.
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
        text.front() == '\r' || text.front() == '\v' || text.front() == '\f')
        return NumberFault::NotANumber;
    const std::string copy(text);  // strtod needs the end of the text
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an older ERANGE would be taken
    // for this call's.
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    const bool range = errno == ERANGE;
    // Stopping early means trailing text, as in "5s", or no number at all.
    if (end != copy.c_str() + copy.size())
        return NumberFault::NotANumber;
    if (!std::isfinite(v) || (range && std::fabs(v) > 1.0))
        return NumberFault::NotFinite;
    // 1e-310 may come back as a subnormal without ERANGE, depending on the C library, so both
    // signs are tested.
    if (range || std::fpclassify(v) == FP_SUBNORMAL)
        return NumberFault::TooSmall;
    value = v;
    return NumberFault::None;
}

NumberFault ReadRealAsFloat(std::string_view text, float& value) {
    double v = 0.0;
    if (const NumberFault fault = ReadReal(text, v); fault != NumberFault::None)
        return fault;
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return NumberFault::TooLarge;
    // A true 0 is let through; only non-zero values can be too small.
    if (v != 0.0 && std::fabs(v) < static_cast<double>(std::numeric_limits<float>::min()))
        return NumberFault::TooSmall;
    value = static_cast<float>(v);
    return NumberFault::None;
}

bool WholeNumber::Within(std::int64_t low, std::uint64_t high) const {
    // A negative value can't exceed the unsigned `high`, so only `low` matters: for low = -5,
    // lowMagnitude is 4 + 1 = 5, and -6 fails. "-0" counts as 0.
    if (negative) {
        if (magnitude == 0)
            return low <= 0;
        if (low >= 0)
            return false;
        // -low without overflow: the magnitude of the lowest int64 is one more than the highest's.
        const std::uint64_t lowMagnitude = static_cast<std::uint64_t>(-(low + 1)) + 1;
        return magnitude <= lowMagnitude;
    }
    return magnitude <= high && (low <= 0 || magnitude >= static_cast<std::uint64_t>(low));
}

WholeFault ReadWhole(std::string_view text, std::int64_t low, std::uint64_t high, WholeNumber& value) {
    WholeNumber n;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        n.negative = text[i] == '-';
        ++i;
    }
    // Catches both an empty text and a lone sign.
    if (i == text.size())
        return WholeFault::NotAWholeNumber;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return WholeFault::NotAWholeNumber;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so nothing wraps: after 1844674407370955161 a digit 5 still
        // fits, a 6 does not.
        if (n.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            tooLarge = true;  // the digits still decide whether it is a whole number at all
        else
            n.magnitude = n.magnitude * 10 + digit;
    }
    if (tooLarge || !n.Within(low, high))
        return WholeFault::OutOfRange;
    value = n;
    return WholeFault::None;
}

}  // namespace Engine
