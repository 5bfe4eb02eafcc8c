#pragma once

#include "engine/core/Event.hpp"
#include "game/economy/CurrencyManagerState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers {
class GameManager;
class LoadingManager;
}  // namespace Ostrel::Managers

namespace Ostrel::Managers::CurrencySystem {

// Owns the saved coin balance, the coins credited since the current run started (the level's
// earnings, shown by the victory window) and an amount held back to be credited when the next level
// load has finished (the victory roulette's extra). Every credit and debit is saved at once.
class CurrencyManager : public SaveServices::StateManager<CurrencyManagerState> {
public:
    CurrencyManager() = default;
    CurrencyManager(const CurrencyManager& other) = default;

    Engine::Ref<LoadingManager> loadingManager;
    Engine::Ref<GameManager> gameManager;

    // Raised after each credit with (count, animate).
    Engine::Event<int, bool> AddCurrencyEvent;
    // Raised after each debit with the new balance.
    Engine::Event<int> DecreaseCurrencyEvent;

    int CurrencyCount() const { return State ? State->CurrencyCount : 0; }
    int GetLastCollectedCount() const { return _lastCollectedCount; }
    // Credited when the next level load finishes; 0 means none.
    int CurrencyCountAfterLoad() const { return _currencyCountAfterLoad; }
    void SetCurrencyCountAfterLoad(int count) { _currencyCountAfterLoad = count; }

    // Credit (count may be 0 or negative); saved, then AddCurrencyEvent.
    void AddCurrency(int count, bool animate);
    // Debit, not tested against 0 (the shop checks the price first); saved, then DecreaseCurrencyEvent.
    void DecreaseCurrency(int count);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;
    void CreateNewState() override;

private:
    void OnGameStart();
    void AddCurrencyOnLoadFinish();
    void Subscribe();

    int _lastCollectedCount = 0;
    int _currencyCountAfterLoad = 0;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Managers::CurrencySystem
