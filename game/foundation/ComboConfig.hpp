#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::Data {

// Score and combo values (data/config/ComboConfig.json).
class ComboConfig {
public:
    int GetExchangeRate() const { return exchangeRate; }
    int GetHairValue() const { return hairValue; }
    int GetHairCountToCombo() const { return hairCountToCombo; }

    void DescribeFields(Engine::FieldVisitor& f);
    void Validate() const;

    // Score points per coin: the victory pays the total score divided by it.
    int exchangeRate = 0;
    // Score of one shaved hair, before the combo.
    int hairValue = 50;
    // Hairs in a row per combo step; 1 raises the combo at every hair.
    int hairCountToCombo = 3;
};

}  // namespace Ostrel::Data
