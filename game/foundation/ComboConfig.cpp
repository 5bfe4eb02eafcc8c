/*
 * Lists the score and combo values for reading and checks their ranges. Validate throws at the
 * first value out of range, so one error names one field even when several are wrong.
 */
#include "game/foundation/ComboConfig.hpp"

#include <spdlog/fmt/fmt.h>

#include "game/foundation/DataRanges.hpp"

namespace Ostrel::Data {

void ComboConfig::DescribeFields(Engine::FieldVisitor& f) {
    f("exchangeRate", exchangeRate);
    f("hairValue", hairValue);
    f("hairCountToCombo", hairCountToCombo);
}

namespace {
void RequireNotNegative(const char* name, int value) {
    if (value < 0)
        throw Engine::FieldError(fmt::format("{} must not be negative (it is {})", name, value));
}
}  // namespace

void ComboConfig::Validate() const {
    // A fresh record's 0 means "not set": the score code pays nothing for it, but a data set must say.
    if (exchangeRate <= 0)
        throw Engine::FieldError(fmt::format(
            "exchangeRate must be positive (it is {}): the victory pays the total score divided by it",
            exchangeRate));
    RequireAtMost("exchangeRate", exchangeRate, 1000000, "no victory would pay a coin");
    // Zero is allowed here: hairs then score nothing, while -1 is refused.
    RequireNotNegative("hairValue", hairValue);
    RequireAtMost("hairValue", hairValue, 1000000, "the score of a level would overflow");
    // The default of 3 passes, and so does 1; 0 is refused, since a combo step needs at least one
    // hair. The accepted range is 1 to 1000.
    RequireAtLeast("hairCountToCombo", hairCountToCombo, 1,
                   "it is the number of hairs in a row for one combo step");
    RequireAtMost("hairCountToCombo", hairCountToCombo, 1000, "no road holds so many hairs in a row");
}

}  // namespace Ostrel::Data
