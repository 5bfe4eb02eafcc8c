/*
 * Changes the coin balance and tells listeners about it. A credit or debit updates State, saves,
 * and only then raises its event, so a listener that asks for the balance gets the new one. Two
 * outside events drive the rest: a game start zeroes the run's earnings and the held-back amount,
 * and a finished load credits that amount.
 */
#include "game/economy/CurrencyManager.hpp"

#include "engine/core/Fields.hpp"
#include "game/economy/SaturatingMath.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"

namespace Ostrel::Managers::CurrencySystem {

void CurrencyManager::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("gameManager", gameManager);
}

void CurrencyManager::CreateNewState() {
    State = std::make_shared<CurrencyManagerState>();
    State->CurrencyCount = 0;
}

void CurrencyManager::Start() {
    Subscribe();
}
void CurrencyManager::OnDestroy() {
    _subscriptions.Clear();
}

void CurrencyManager::Subscribe() {
    if (loadingManager)
        _subscriptions.Add(
            loadingManager->LoadFinishEvent.Listen(this, &CurrencyManager::AddCurrencyOnLoadFinish));
    if (gameManager)
        _subscriptions.Add(gameManager->StartGameEvent.Listen(this, &CurrencyManager::OnGameStart));
}

void CurrencyManager::AddCurrency(int count, bool animate) {
    _lastCollectedCount = SaturatingAdd(_lastCollectedCount, count);
    if (State)
        State->CurrencyCount = SaturatingAdd(State->CurrencyCount, count);
    Save(false);
    AddCurrencyEvent.Invoke(count, animate);
}

void CurrencyManager::DecreaseCurrency(int count) {
    if (State)
        State->CurrencyCount = SaturatingSub(State->CurrencyCount, count);
    Save(false);
    DecreaseCurrencyEvent.Invoke(CurrencyCount());
}

void CurrencyManager::OnGameStart() {
    _lastCollectedCount = 0;
    // An amount still held when a game starts is dropped, not paid.
    _currencyCountAfterLoad = 0;
}

void CurrencyManager::AddCurrencyOnLoadFinish() {
    if (_currencyCountAfterLoad == 0)
        return;
    AddCurrency(_currencyCountAfterLoad, true);
    // Cleared so that the next load does not pay it again: 50 held turns a balance of 100 into 150
    // once.
    _currencyCountAfterLoad = 0;
}

}  // namespace Ostrel::Managers::CurrencySystem
