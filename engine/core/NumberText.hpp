#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

// Numbers written by a person: the command line's options and the numbers inside compound options
// ("--screenshot-at 2.5=shot.png", "--ads countdown=5"). One reader for all of them, so that what a
// check accepts is what the option then holds: the whole text is the number (no blanks around it), and
// a number too large or too close to 0 for a double to hold (1e400, 1e-400, the subnormal 4.9e-324)
// is refused, not rounded to infinity or to 0.
enum class NumberFault {
    None,
    NotANumber,  // "abc", "", "5s", "1,5"
    NotFinite,   // "nan", "inf", and numbers too large for a double (1e400)
    TooSmall,    // closer to 0 than a double holds in full (1e-400, 1e-310)
    TooLarge,    // finite, but beyond the range of the type asked for (1e300 for a float)
};

// Reads a real number (what std::strtod reads).
NumberFault ReadReal(std::string_view text, double& value);

// The same for a float: a number out of a float's range is TooLarge, one closer to 0 than a float holds
// in full (1e-40) is TooSmall.
NumberFault ReadRealAsFloat(std::string_view text, float& value);

// A whole number in decimal digits, with a sign or none: "-3", "+7", "12". Leading zeros are decimal
// ("010" is 10), and "0x10", "1e3" and "1.0" are not whole numbers.
struct WholeNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool Within(std::int64_t low, std::uint64_t high) const;
};
enum class WholeFault { None, NotAWholeNumber, OutOfRange };
// Reads a whole number; OutOfRange when it is below `low` or above `high` (the magnitude of any
// number of digits is read, so 99999999999999999999 is out of range, never wrapped round).
WholeFault ReadWhole(std::string_view text, std::int64_t low, std::uint64_t high, WholeNumber& value);

}  // namespace Engine
