/*
 * Holds the balance as one named field and raises a negative value to 0, adding a message to the
 * list it is given.
 */
#pragma once

#include "game/foundation/IState.hpp"

namespace Ostrel::Managers::CurrencySystem {

// The coin balance.
class CurrencyManagerState : public SaveServices::IState {
public:
    int CurrencyCount = 0;
    void DescribeFields(Engine::FieldVisitor& f) override { f("CurrencyCount", CurrencyCount); }
    void KeepInRange(std::vector<std::string>& mended) override {
        if (CurrencyCount < 0) {
            // Built before the value is replaced, so the message names the number found, such as
            // -5.
            mended.push_back("field \"CurrencyCount\": " + std::to_string(CurrencyCount) +
                             " is below 0; it is read as 0");
            CurrencyCount = 0;
        }
    }
};

}  // namespace Ostrel::Managers::CurrencySystem
