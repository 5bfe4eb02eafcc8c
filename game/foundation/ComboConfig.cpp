#include "game/foundation/ComboConfig.hpp"

#include <spdlog/fmt/fmt.h>

namespace Ostrel::Data {

void ComboConfig::DescribeFields(Engine::FieldVisitor& f) {
    f("exchangeRate", exchangeRate);
    f("hairValue", hairValue);
    f("hairCountToCombo", hairCountToCombo);
}

void ComboConfig::Validate() const {
    // A fresh record's 0 means "not set": the score code pays nothing for it, but a data set must say.
    if (exchangeRate <= 0)
        throw Engine::FieldError(fmt::format(
            "exchangeRate must be positive (it is {}): the victory pays the total score divided by it",
            exchangeRate));
}

}  // namespace Ostrel::Data
