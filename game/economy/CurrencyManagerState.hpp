#pragma once

#include "game/foundation/IState.hpp"

namespace Ostrel::Managers::CurrencySystem {

// The coin balance.
class CurrencyManagerState : public SaveServices::IState {
public:
    int CurrencyCount = 0;
    void DescribeFields(Engine::FieldVisitor& f) override { f("CurrencyCount", CurrencyCount); }
};

}  // namespace Ostrel::Managers::CurrencySystem
