#pragma once

#include "engine/core/Subscription.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/ui/WindowController.hpp"

namespace Ostrel::Managers {
class GameManager;
}

namespace Ostrel::Game::Race {

// The tapping race at the end of the main road: each tap fills the bar by tapPower, and the bar drains
// by tapResist per physics step for as long as the window is shown. The bar's fill when the slow motion
// ends is the race bonus.
//
// A tap is a click of tapButton or a touch going down on tapArea (the joystick area under the window,
// which the window's own pictures let the touch through to).
class RaceWindow : public UI::WindowController {
public:
    RaceWindow() = default;
    RaceWindow(const RaceWindow& other) = default;

    Engine::Ref<Engine::Button> tapButton;
    Engine::Ref<Engine::TouchArea> tapArea;
    Engine::Ref<Engine::Image> progressBarFill;
    // Both replaced by the road configuration's values when the scene starts.
    float tapPower = 0.1f;
    float tapResist = 0.005f;

    // The bar's fill, 0 to 1 (0 without a bar): the race bonus.
    float GetBonusValue() const { return progressBarFill ? progressBarFill->GetFillAmount() : 0.0f; }

    // Shows the window with an empty bar.
    void ShowWindow() override;
    void OnTapButton();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;
    // The drain is divided by the time scale: physics steps come less often per real second in slow
    // motion, and the bar keeps its real-time rate.
    void FixedUpdate() override;

private:
    void OnTapArea();
    void SetFill(float fill);
    // A load ends the race it came in: the slow motion that would hide the window is stopped with it.
    void OnLevelLoaded();

    Engine::Ref<Managers::GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Game::Race
