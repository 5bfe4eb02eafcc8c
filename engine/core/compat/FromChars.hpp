#pragma once

// std::from_chars for float and double, or a reading of the same grammar (the general format: an
// optional minus, digits with an optional point and exponent, "inf", "infinity", "nan") where the
// standard library (libc++ 13 of the web build) has no floating-point overloads. Like the standard
// one it takes no leading space or plus sign and no hexadecimal, stops at the first character that
// does not belong, and leaves the value alone on invalid_argument or result_out_of_range.

#include <charconv>

namespace Engine::Compat {

#if defined(__cpp_lib_to_chars) || (defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 11)
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#else
#define TRIMLINE_OWN_FLOAT_FROM_CHARS 1
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
#endif

// The reading of the own version, offered on every build so that its tests run natively too.
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, float& value);
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value);

}  // namespace Engine::Compat
