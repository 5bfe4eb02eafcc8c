// The one reader of numbers that people write: what it accepts is a number of its type as written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/NumberText.hpp"

using namespace Engine;

namespace {

// Every text goes through both readers, because the same number can fit a double and not a float.
TEST(NumberText, RealsAreTheWholeTextAndNeverRoundedToInfinityOrZero) {
    struct Case {
        const char* text;
        NumberFault fault;
        NumberFault asFloat;
        double value;
    };
    // 1e300 is fine as a double but beyond the largest float, about 3.4e38. 1e-40 is below the
    // smallest normal float, about 1.2e-38, and is refused although a subnormal float could hold
    // it roughly; 1e-310 is refused as a double for the same reason. "-0" is compared with ==, so
    // the sign of the zero is not checked.
    const Case cases[] = {
        {"2.5", NumberFault::None, NumberFault::None, 2.5},
        {"-0", NumberFault::None, NumberFault::None, 0.0},
        {"1e300", NumberFault::None, NumberFault::TooLarge, 1e300},
        {"1e-40", NumberFault::None, NumberFault::TooSmall, 1e-40},
        {"1e-310", NumberFault::TooSmall, NumberFault::TooSmall, 0},
        {"4.9e-324", NumberFault::TooSmall, NumberFault::TooSmall, 0},
        {"1e-400", NumberFault::TooSmall, NumberFault::TooSmall, 0},
        {"1e400", NumberFault::NotFinite, NumberFault::NotFinite, 0},
        {"-1e400", NumberFault::NotFinite, NumberFault::NotFinite, 0},
        {"nan", NumberFault::NotFinite, NumberFault::NotFinite, 0},
        {"inf", NumberFault::NotFinite, NumberFault::NotFinite, 0},
        {"", NumberFault::NotANumber, NumberFault::NotANumber, 0},
        {" 5", NumberFault::NotANumber, NumberFault::NotANumber, 0},
        {"5 ", NumberFault::NotANumber, NumberFault::NotANumber, 0},
        {"5s", NumberFault::NotANumber, NumberFault::NotANumber, 0},
        {"1,5", NumberFault::NotANumber, NumberFault::NotANumber, 0},
    };
    for (const Case& c : cases) {
        // No case has the value -7, so finding it afterwards proves that the reader did not write.
        double d = -7.0;
        EXPECT_EQ(ReadReal(c.text, d), c.fault) << c.text;
        EXPECT_EQ(d, c.fault == NumberFault::None ? c.value : -7.0)
            << c.text << ": a refused text leaves it alone";
        float f = -7.0f;
        EXPECT_EQ(ReadRealAsFloat(c.text, f), c.asFloat) << c.text;
        if (c.asFloat == NumberFault::None) {
            EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
        }
    }
}

TEST(NumberText, WholeNumbersAreDecimalAndOutOfRangeNeverWraps) {
    // The low bound is signed and the high one unsigned, so one call can cover everything from
    // -2^63 to 2^64 - 1.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::uint64_t highest = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* text;
        std::int64_t low;
        std::uint64_t high;
        WholeFault fault;
        bool negative;
        // Kept apart from the sign because -9223372036854775808 has the magnitude 2^63, which a
        // signed 64-bit integer cannot hold.
        std::uint64_t magnitude;
    };
    // 18446744073709551616 is 2^64 and would wrap to 0, and -1 would wrap to the highest value;
    // both must be refused. "010" is ten and not octal eight. The last text overflows before its x
    // is reached, yet counts as no whole number: a bad character outranks the range.
    const Case cases[] = {
        {"12", 0, 100, WholeFault::None, false, 12},
        {"+7", 0, 100, WholeFault::None, false, 7},
        {"010", 0, 100, WholeFault::None, false, 10},
        {"-3", -5, 100, WholeFault::None, true, 3},
        {"-0", 0, 100, WholeFault::None, true, 0},
        {"18446744073709551615", 0, highest, WholeFault::None, false, highest},
        {"-9223372036854775808", lowest, 0, WholeFault::None, true, std::uint64_t{1} << 63},
        {"-9223372036854775809", lowest, 0, WholeFault::OutOfRange, false, 0},
        {"18446744073709551616", 0, highest, WholeFault::OutOfRange, false, 0},
        {"99999999999999999999", 0, highest, WholeFault::OutOfRange, false, 0},
        {"-1", 0, highest, WholeFault::OutOfRange, false, 0},
        {"0", 1, 100, WholeFault::OutOfRange, false, 0},
        {"101", 1, 100, WholeFault::OutOfRange, false, 0},
        {"0x10", 0, 100, WholeFault::NotAWholeNumber, false, 0},
        {"1e3", 0, 10000, WholeFault::NotAWholeNumber, false, 0},
        {"1.0", 0, 100, WholeFault::NotAWholeNumber, false, 0},
        {"", 0, 100, WholeFault::NotAWholeNumber, false, 0},
        {"-", 0, 100, WholeFault::NotAWholeNumber, false, 0},
        {" 5", 0, 100, WholeFault::NotAWholeNumber, false, 0},
        {"99999999999999999999x", 0, 100, WholeFault::NotAWholeNumber, false, 0},
    };
    for (const Case& c : cases) {
        WholeNumber n;
        EXPECT_EQ(ReadWhole(c.text, c.low, c.high, n), c.fault) << c.text;
        // In the refused rows the sign and magnitude are only fillers and are not compared.
        if (c.fault != WholeFault::None)
            continue;
        EXPECT_EQ(n.negative, c.negative) << c.text;
        EXPECT_EQ(n.magnitude, c.magnitude) << c.text;
    }
}

}  // namespace
