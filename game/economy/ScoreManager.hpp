#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "game/foundation/SingletonMono.hpp"

class LevelManager;

namespace Ostrel::Managers {
class GameManager;
}
namespace Ostrel::Managers::CurrencySystem {
class CurrencyManager;
}

namespace Ostrel::Managers::ScoreSystem {

// The score of the level being played. Shaved hairs build the running score at the combo; a miss, an
// obstacle or the start of the race banks it into the total. At victory the total is multiplied by the
// combo (the last gate's multiplier) and, a moment later, exchanged for coins.
class ScoreManager : public SingletonMono<ScoreManager> {
public:
    ScoreManager() = default;
    ScoreManager(const ScoreManager& other) = default;

    // Game seconds between the victory and the exchange into coins.
    static constexpr float exchangeDelay = 0.5f;

    Engine::Ref<LevelManager> levelManager;
    Engine::Ref<CurrencySystem::CurrencyManager> currencyManager;

    // Raised after the running score changed or was reset.
    Engine::Event<> CurrentScoreUpdatedEvent;
    // Raised after the total score changed.
    Engine::Event<> TotalScoreUpdatedEvent;
    // Raised after the combo changed; listeners read it through GetCombo.
    Engine::Event<> ComboUpdatedEvent;

    int GetCombo() const { return _comboValue; }
    int GetScoreTotalValue() const { return _scoreTotalValue; }
    int GetScoreCurrentValue() const { return _scoreCurrentValue; }
    int GetCurrentLevel() const;

    // A shaved hair: the combo step comes first, so the hair completing a step scores at the new combo.
    void InteractGoods(int goodValue);
    // A missed hair or an obstacle hit: the running score is banked and the combo starts again at 1.
    void InteractDamage();
    // A level load: an exchange still waiting for its delay is paid at once (a restart neither loses
    // the won coins nor pays them into the new run), then everything back to zero, combo 1.
    void ResetCombo();
    // The race begins: the running score is banked and the combo drops to 0 until a gate sets it.
    void OnRaceRoadStartedEvent();
    // A gate passed: its multiplier becomes the combo.
    void SetComboMultiplier(int value);
    // Victory: the total is multiplied by the combo, then exchanged for coins after exchangeDelay.
    void OnGameWin();

    // Coins for a total at an exchange rate; a rate of 0 (or below) pays nothing.
    static int ExchangeToCoins(int total, int exchangeRate);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ComboCounter();
    void RaiseAll();
    void Subscribe();
    Engine::Routine Exchange();
    void PayExchange();

    int _scoreTotalValue = 0;
    int _scoreCurrentValue = 0;
    int _needCountToCombo = 1;
    int _comboValue = 1;
    int _currentNecessaryComboCounter = 0;
    Engine::RoutineHandle _exchange;
    bool _exchangePending = false;  // a victory's coins wait for the exchange delay
    Engine::Ref<GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Managers::ScoreSystem
