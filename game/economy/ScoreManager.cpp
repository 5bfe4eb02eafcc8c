#include "game/economy/ScoreManager.hpp"

namespace Ostrel::Managers::ScoreSystem {

void ScoreManager::SetComboMultiplier(int value) {
    _comboValue = value;
    ComboUpdatedEvent.Invoke();
}

}  // namespace Ostrel::Managers::ScoreSystem
