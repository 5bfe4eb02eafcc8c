#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

namespace Engine {
class Button;
class TextLabel;
}  // namespace Engine

namespace Ostrel::UI::Victory {

class VictoryWindowController;
namespace AdditionalReward {
class RouletteController;
}

// The extra-reward block of the victory window: the amount on offer (the level's coins times the
// multiplier of the roulette cell under the picker), the button that claims it by watching a rewarded
// advert, and the button that declines it, which comes up only a while after the block appears.
class AdditionalRewardController : public Engine::Component {
public:
    AdditionalRewardController() = default;
    // A copy takes the scene data; it adds its own button listeners when it wakes.
    AdditionalRewardController(const AdditionalRewardController& other)
        : Component(other),
          victoryWindowController(other.victoryWindowController),
          rouletteController(other.rouletteController),
          claimButton(other.claimButton),
          missButton(other.missButton),
          rewardCountText(other.rewardCountText),
          delayMissButton(other.delayMissButton) {}

    Engine::Ref<VictoryWindowController> victoryWindowController;
    Engine::Ref<AdditionalReward::RouletteController> rouletteController;
    Engine::Ref<Engine::Button> claimButton;
    Engine::Ref<Engine::Button> missButton;
    Engine::Ref<Engine::TextLabel> rewardCountText;
    float delayMissButton = 2.0f;  // game seconds

    // A new offer on `collectedCount` coins; the amount shown changes at the roulette's next reading.
    void TurnRoulette(int collectedCount);
    // The roulette read a cell (again).
    void OnMultiplierChange(int multiplier);
    // Hides the decline button and shows it again delayMissButton later; a new call restarts the wait.
    void HideMissButton();
    // The claim's success, run once the rewarded advert was watched to the end: pays the amount on
    // offer at that moment after the next load, and stops the roulette.
    void OnRewardedVideoWatched();

    int GetCollectedCount() const { return _collectedCount; }
    int GetRewardCount() const { return _rewardCount; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClaimButtonClick();
    void OnMissButtonClick();
    Engine::Routine WaitMissButton();

    int _collectedCount = 0;
    int _rewardCount = 0;
    Engine::RoutineHandle _showMissButton;
};

}  // namespace Ostrel::UI::Victory
