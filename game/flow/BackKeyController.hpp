#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {
class Button;
class FieldVisitor;
class GameObject;
}  // namespace Engine
namespace Ostrel::UI {
class PauseWindow;
class WindowController;
}  // namespace Ostrel::UI

namespace Ostrel::Managers {

// What the back key does in the game scene, read once a frame from the engine's one back input:
//   1. the first window of `steps` that is on screen takes it: its button is pressed when it is on
//      screen and takes touches, and otherwise nothing happens (a window still fading in, the shop
//      during a load); the windows below it never see that press;
//   2. during play (from the first touch to the level's end, the race included) the game pauses;
//   3. on one of `quitWindows` (the start window, the tutorial's first screen) the quit question comes.
// A full-screen advert takes the back key before the game (the advert's service), and the game does
// nothing with it while one is up.
class BackKeyController : public Engine::Component {
public:
    struct BackStep {
        Engine::Ref<Engine::GameObject> window;
        Engine::Ref<Engine::Button> button;  // empty: the window only keeps the key from those below

        void DescribeFields(Engine::FieldVisitor& f);
    };

    BackKeyController() = default;
    BackKeyController(const BackKeyController& other) = default;

    std::vector<BackStep> steps;  // the topmost window first
    Engine::Ref<UI::PauseWindow> pauseWindow;
    Engine::Ref<UI::WindowController> quitWindow;
    std::vector<Engine::Ref<Engine::GameObject>> quitWindows;

    bool IsPlaying() const { return _playing; }
    // What one press does now (the frame's press calls it).
    void Back();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnPlayStarted() { _playing = true; }
    void OnPlayEnded() { _playing = false; }

    bool _playing = false;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Managers
