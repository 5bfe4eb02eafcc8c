/*
 * Builds a score from hairs at a growing combo and pays it out as coins after a win. Points gather
 * in _scoreCurrentValue, move to _scoreTotalValue on damage or at the race start, and are
 * multiplied there by OnGameWin. A short routine then hands them to PayExchange. Level load, race
 * start and win arrive as GameManager events subscribed in Start; hairs, damage and gates come in
 * through the public methods.
 */
#include "game/economy/ScoreManager.hpp"

#include "engine/core/Fields.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/SaturatingMath.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelManager.hpp"
#include "game/foundation/DataManager.hpp"

namespace Ostrel::Managers::ScoreSystem {

namespace {

const Data::ComboConfig* Combo() {
    const Data::DataManager* data = Data::DataManager::Instance();
    return data ? data->GetComboConfig() : nullptr;
}

}  // namespace

void ScoreManager::DescribeFields(Engine::FieldVisitor& f) {
    f("levelManager", levelManager);
    f("currencyManager", currencyManager);
}

int ScoreManager::GetCurrentLevel() const {
    return levelManager ? levelManager->CurrentLevel() : 1;
}

void ScoreManager::Start() {
    _scoreTotalValue = 0;
    _scoreCurrentValue = 0;
    _comboValue = 1;
    _currentNecessaryComboCounter = 0;
    const Data::ComboConfig* combo = Combo();
    // Without loaded data the default of a fresh ComboConfig is used.
    _needCountToCombo = combo ? combo->GetHairCountToCombo() : Data::ComboConfig{}.hairCountToCombo;
    _gameManager = GameManager::Instance();
    Subscribe();
}

void ScoreManager::OnDestroy() {
    _subscriptions.Clear();
}

void ScoreManager::Subscribe() {
    // Without a GameManager nothing is subscribed, so level loads, the race start and wins do not
    // reach this object by event.
    GameManager* game = _gameManager.Get();
    if (!game)
        return;
    _subscriptions.Add(game->LevelLoadedEvent.Listen(this, &ScoreManager::ResetCombo));
    _subscriptions.Add(game->RaceRoadStartedEvent.Listen(this, &ScoreManager::OnRaceRoadStartedEvent));
    _subscriptions.Add(game->GameWinEvent.Listen(this, &ScoreManager::OnGameWin));
}

void ScoreManager::RaiseAll() {
    TotalScoreUpdatedEvent.Invoke();
    CurrentScoreUpdatedEvent.Invoke();
    ComboUpdatedEvent.Invoke();
}

// With 3 hairs to a step and a value of 10, the first three hairs score 10, 10 and 20, which makes
// 40. While the combo is 0 a hair adds nothing.
void ScoreManager::InteractGoods(int goodValue) {
    ComboCounter();
    _scoreCurrentValue = SaturatingAdd(_scoreCurrentValue, SaturatingMul(goodValue, _comboValue));
    CurrentScoreUpdatedEvent.Invoke();
}

void ScoreManager::ComboCounter() {
    ++_currentNecessaryComboCounter;
    // A needed count of 1 or less raises the combo on every hair.
    if (_currentNecessaryComboCounter < _needCountToCombo)
        return;
    _comboValue = SaturatingAdd(_comboValue, 1);
    _currentNecessaryComboCounter = 0;
    ComboUpdatedEvent.Invoke();
    if (auto* audio = Managers::AudioSystem::AudioController::Instance())
        audio->PlaySound(Managers::AudioSystem::UISounds::ComboUp);
}

void ScoreManager::InteractDamage() {
    _scoreTotalValue = SaturatingAdd(_scoreTotalValue, _scoreCurrentValue);
    _scoreCurrentValue = 0;
    _comboValue = 1;
    _currentNecessaryComboCounter = 0;
    RaiseAll();
}

void ScoreManager::ResetCombo() {
    if (_exchangePending) {
        // The routine is stopped first, or it would pay a second time later; the payment must come
        // before the total is cleared below.
        StopRoutine(_exchange);
        PayExchange();
    }
    _scoreTotalValue = 0;
    _scoreCurrentValue = 0;
    _comboValue = 1;
    _currentNecessaryComboCounter = 0;
    RaiseAll();
}

void ScoreManager::OnRaceRoadStartedEvent() {
    _scoreTotalValue = SaturatingAdd(_scoreTotalValue, _scoreCurrentValue);
    _scoreCurrentValue = 0;
    _comboValue = 0;
    _currentNecessaryComboCounter = 0;
    RaiseAll();
}

void ScoreManager::SetComboMultiplier(int value) {
    _comboValue = value;
    ComboUpdatedEvent.Invoke();
}

// A total of 120 at combo 3 becomes 360, which at a rate of 10 pays 36 coins. A combo still at 0
// leaves nothing to exchange.
void ScoreManager::OnGameWin() {
    _scoreTotalValue = SaturatingMul(_scoreTotalValue, _comboValue);
    TotalScoreUpdatedEvent.Invoke();
    _comboValue = 1;
    _currentNecessaryComboCounter = 0;
    ComboUpdatedEvent.Invoke();
    _exchangePending = true;
    _exchange = StartRoutine(Exchange());
}

int ScoreManager::ExchangeToCoins(int total, int exchangeRate) {
    // A rate of 0 would divide by zero; a negative one is refused with the data, and -1 could overflow.
    if (exchangeRate <= 0)
        return 0;
    // Integer division drops the remainder: 365 at a rate of 10 gives 36.
    return total / exchangeRate;
}

Engine::Routine ScoreManager::Exchange() {
    co_await Engine::WaitForSeconds(exchangeDelay);
    PayExchange();
}

void ScoreManager::PayExchange() {
    // Cleared before the coins are credited, so a level load set off by a listener of that credit
    // cannot pay them again.
    _exchangePending = false;
    const Data::ComboConfig* combo = Combo();
    // Without the config the rate is 0 and no coins are paid, yet the total is still cleared
    // below.
    const int coins = ExchangeToCoins(_scoreTotalValue, combo ? combo->GetExchangeRate() : 0);
    if (currencyManager)
        currencyManager->AddCurrency(coins, false);
    else
        Engine::Log::Warning("SCORE: no currencyManager is set; the {} coins of this level are lost",
                             coins);
    _scoreTotalValue = 0;
    TotalScoreUpdatedEvent.Invoke();
}

}  // namespace Ostrel::Managers::ScoreSystem
