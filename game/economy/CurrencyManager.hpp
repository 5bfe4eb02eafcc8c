#pragma once

#include "game/economy/CurrencyManagerState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers::CurrencySystem {

// Owns the saved coin balance.
class CurrencyManager : public SaveServices::StateManager<CurrencyManagerState> {
public:
    CurrencyManager() = default;
    CurrencyManager(const CurrencyManager& other) = default;

    int GetCurrencyCount() const { return State ? State->CurrencyCount : 0; }

protected:
    void CreateNewState() override {
        State = std::make_shared<CurrencyManagerState>();
        State->CurrencyCount = 0;
    }
};

}  // namespace Ostrel::Managers::CurrencySystem
