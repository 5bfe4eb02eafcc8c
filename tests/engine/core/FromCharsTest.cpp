#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/compat/FromChars.hpp"

namespace {

using Engine::Compat::FromChars;
using Engine::Compat::FromCharsByStrtod;

// What reading `text` must give: how many characters are taken, the error, and the value (NaN: any
// NaN); on an error the value is left as it was (42).
struct Case {
    const char* text;
    std::size_t taken;
    std::errc ec;
    double value;
};

constexpr double kInf = HUGE_VAL;
constexpr double kLeft = 42.0;

const Case kDoubleCases[] = {
    {"1.5", 3, std::errc(), 1.5},
    {"-2.25e3", 7, std::errc(), -2250.0},
    {"12abc", 2, std::errc(), 12.0},
    {".5", 2, std::errc(), 0.5},
    {"5.", 2, std::errc(), 5.0},
    {"1e", 1, std::errc(), 1.0},  // an exponent without digits is not part of the number
    {"1e+", 1, std::errc(), 1.0},
    {"2E-2x", 4, std::errc(), 0.02},
    {"0x1p3", 1, std::errc(), 0.0},  // no hexadecimal in the general format
    {"inf", 3, std::errc(), kInf},
    {"-Infinity", 9, std::errc(), -kInf},
    {"infinit", 3, std::errc(), kInf},
    {"nan", 3, std::errc(), NAN},
    {"nan(1_a)", 8, std::errc(), NAN},
    {"nan(12", 3, std::errc(), NAN},     // a bracket left open is not taken
    {"1e-310", 6, std::errc(), 1e-310},  // subnormal, still a value
    {"", 0, std::errc::invalid_argument, kLeft},
    {"  1", 0, std::errc::invalid_argument, kLeft},  // no leading space
    {"+1", 0, std::errc::invalid_argument, kLeft},   // no plus sign
    {".", 0, std::errc::invalid_argument, kLeft},
    {"-", 0, std::errc::invalid_argument, kLeft},
    {"-x", 0, std::errc::invalid_argument, kLeft},
    {"e5", 0, std::errc::invalid_argument, kLeft},
    {"1e400", 5, std::errc::result_out_of_range, kLeft},
    {"2e-324", 6, std::errc::result_out_of_range, kLeft},  // rounds to zero
};

const Case kFloatCases[] = {
    {"0.25", 4, std::errc(), 0.25},
    {"-3e2", 4, std::errc(), -300.0},
    {"1e-40", 5, std::errc(), static_cast<double>(1e-40f)},
    {"3.5e38", 6, std::errc::result_out_of_range, kLeft},
    {"1e-46", 5, std::errc::result_out_of_range, kLeft},
    {"+2", 0, std::errc::invalid_argument, kLeft},
};

template <class T, class Read>
void Check(const Case& c, Read read, const char* which) {
    SCOPED_TRACE(std::string(which) + " reading \"" + c.text + "\"");
    T value = static_cast<T>(kLeft);
    const char* first = c.text;
    const auto result = read(first, first + std::strlen(first), value);
    EXPECT_EQ(static_cast<std::size_t>(result.ptr - first), c.taken);
    EXPECT_EQ(result.ec, c.ec);
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(value));
    else
        EXPECT_EQ(value, static_cast<T>(c.value));
}

// The reading of the web build (where the standard library has no floating-point from_chars) takes
// what the standard one takes; natively both run, so the two are held to one table.
TEST(FromChars, DoublesReadAsTheStandardFormat) {
    for (const Case& c : kDoubleCases) {
        Check<double>(
            c, [](const char* f, const char* l, double& v) { return FromChars(f, l, v); }, "FromChars");
        Check<double>(
            c, [](const char* f, const char* l, double& v) { return FromCharsByStrtod(f, l, v); },
            "FromCharsByStrtod");
    }
}

TEST(FromChars, FloatsReadAsTheStandardFormat) {
    for (const Case& c : kFloatCases) {
        Check<float>(
            c, [](const char* f, const char* l, float& v) { return FromChars(f, l, v); }, "FromChars");
        Check<float>(
            c, [](const char* f, const char* l, float& v) { return FromCharsByStrtod(f, l, v); },
            "FromCharsByStrtod");
    }
}

// Only the characters given are read, even when more digits follow in memory.
TEST(FromChars, StopsAtTheEndGiven) {
    const char text[] = "1234.5";
    double value = 0.0;
    const auto result = FromCharsByStrtod(text, text + 2, value);
    EXPECT_EQ(result.ptr, text + 2);
    EXPECT_EQ(value, 12.0);
}

}  // namespace
