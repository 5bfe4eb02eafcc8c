#include "engine/core/compat/FromChars.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Engine::Compat {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [p, last) starts with `word`, letters in either case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    for (; *word != '\0'; ++p, ++word) {
        if (p == last || Lower(*p) != *word)
            return false;
    }
    return true;
}

// The end of the longest number of the general format at `first`; `first` when there is none.
const char* ScanNumber(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-')
        ++p;
    if (StartsWithWord(p, last, "infinity"))
        return p + 8;
    if (StartsWithWord(p, last, "inf"))
        return p + 3;
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // "nan(chars)" with letters, digits and underscores in the brackets; a bracket left open
        // belongs to what follows.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')')
                return q + 1;
        }
        return p;
    }
    const char* digits = p;
    while (p != last && IsDigit(*p))
        ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p))
            ++p;
        any = any || p != fraction;
    }
    if (!any)
        return first;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        const char* exponent = q;
        while (q != last && IsDigit(*q))
            ++q;
        if (q != exponent)
            p = q;  // "1e" and "1e+" read as 1, the rest left
    }
    return p;
}

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    const char* end = ScanNumber(first, last);
    if (end == first)
        return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    char* parsedEnd = nullptr;
    errno = 0;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), &parsedEnd);
    else
        parsed = std::strtod(text.c_str(), &parsedEnd);
    if (parsedEnd != text.c_str() + text.size())
        return {first, std::errc::invalid_argument};
    // Too large for the type, or so small that it is zero: out of range. A subnormal result is taken.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0)))
        return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

}  // namespace

std::from_chars_result FromCharsByStrtod(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}

#if defined(TRIMLINE_OWN_FLOAT_FROM_CHARS)
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}
#endif

}  // namespace Engine::Compat
