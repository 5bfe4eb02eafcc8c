/*
 * Runs the offer of multiplied coins at the end of a level. TurnRoulette stores the coin count,
 * and each multiplier reported to OnMultiplierChange turns it into the amount shown and kept in
 * _rewardCount. From there the player either claims, which pays that amount through the victory
 * window after a rewarded advert, or declines, which tells the window that the reward was missed.
 * HideMissButton delays the second choice by running a timed routine.
 */
#include "game/ui/AdditionalRewardController.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/ads/AdmobRewardedAds.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/economy/SaturatingMath.hpp"
#include "game/flow/AudioController.hpp"
#include "game/ui/RouletteController.hpp"
#include "game/ui/VictoryWindowController.hpp"

namespace Ostrel::UI::Victory {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void AdditionalRewardController::DescribeFields(Engine::FieldVisitor& f) {
    f("victoryWindowController", victoryWindowController);
    f("rouletteController", rouletteController);
    f("claimButton", claimButton);
    f("missButton", missButton);
    f("rewardCountText", rewardCountText);
    f("delayMissButton", delayMissButton, Engine::Range(0.0f, 30.0f));
}

void AdditionalRewardController::Awake() {
    if (missButton)
        missButton->OnClick.AddListener(this, &AdditionalRewardController::OnMissButtonClick);
    if (claimButton)
        claimButton->OnClick.AddListener(this, &AdditionalRewardController::OnClaimButtonClick);
    // Hands the roulette this controller, the receiver of its multiplier readings.
    if (rouletteController)
        rouletteController->Inject(this);
}

// The buttons were given a plain pointer to this object, so the listeners must go before it does;
// a button that outlives it would otherwise call into a destroyed controller.
void AdditionalRewardController::OnDestroy() {
    if (missButton)
        missButton->OnClick.RemoveListener(this, &AdditionalRewardController::OnMissButtonClick);
    if (claimButton)
        claimButton->OnClick.RemoveListener(this, &AdditionalRewardController::OnClaimButtonClick);
}

void AdditionalRewardController::TurnRoulette(int collectedCount) {
    if (rouletteController)
        rouletteController->TurnRoulette();
    _collectedCount = collectedCount;
}

void AdditionalRewardController::OnMultiplierChange(int multiplier) {
    // 120 coins at multiplier 3 offer 360. The saturating product stops at a limit instead of
    // overflowing into a wrong or negative reward.
    _rewardCount = Managers::SaturatingMul(multiplier, _collectedCount);
    if (rewardCountText)
        rewardCountText->SetText(std::to_string(_rewardCount));
}

void AdditionalRewardController::HideMissButton() {
    if (missButton)
        missButton->GetGameObject().SetActive(false);
    // Without this an earlier wait would still run out: a second call 1.5 seconds into a 2 second
    // wait would see the button return after 0.5 seconds.
    if (_showMissButton)
        StopRoutine(_showMissButton);
    _showMissButton = StartRoutine(WaitMissButton());
}

Engine::Routine AdditionalRewardController::WaitMissButton() {
    co_await Engine::WaitForSeconds(delayMissButton);
    if (missButton)
        missButton->GetGameObject().SetActive(true);
}

void AdditionalRewardController::OnClaimButtonClick() {
    // Paid for by a rewarded advert; with no rewarded adverts in the scene the button does nothing.
    Ads::AdmobRewardedAds* rewarded = Ads::AdmobRewardedAds::Instance();
    if (!rewarded)
        return;
    // The advert ends at some later time, when this controller may be gone. The callback therefore
    // holds a reference it can test, not a bare this.
    Engine::Ref<AdditionalRewardController> self(this);
    rewarded->ShowRewardedVideo(nullptr,
                                [self] {
                                    if (self)
                                        self->OnRewardedVideoWatched();
                                },
                                nullptr, nullptr);
}

void AdditionalRewardController::OnRewardedVideoWatched() {
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    if (victoryWindowController)
        victoryWindowController->OnCollectReward(_rewardCount);
    if (rouletteController)
        rouletteController->StopRoulette();
}

void AdditionalRewardController::OnMissButtonClick() {
    // Requested before the window is told, so the request already stands whatever OnMissReward
    // sets in motion.
    Ads::InterstitialLauncher::RequireInterstitialOnStart();
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    if (victoryWindowController)
        victoryWindowController->OnMissReward();
}

}  // namespace Ostrel::UI::Victory
