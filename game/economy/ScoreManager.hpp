#pragma once

#include "engine/core/Event.hpp"
#include "game/foundation/SingletonMono.hpp"

namespace Ostrel::Managers::ScoreSystem {

// The score of the level being played. For now it holds only the combo, which the multiplier gates of
// the final path set; the running and total scores and their banking come with the score rules.
class ScoreManager : public SingletonMono<ScoreManager> {
public:
    ScoreManager() = default;
    ScoreManager(const ScoreManager& other) = default;

    // Raised after the combo changed; listeners read it through GetCombo.
    Engine::Event<> ComboUpdatedEvent;

    int GetCombo() const { return _comboValue; }

    // A gate passed: its multiplier becomes the combo.
    void SetComboMultiplier(int value);

private:
    int _comboValue = 1;
};

}  // namespace Ostrel::Managers::ScoreSystem
