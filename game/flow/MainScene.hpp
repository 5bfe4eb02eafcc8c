#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

class TutorialManager;
namespace Ostrel::UI::StartWindow {
class StartWindowController;
}

namespace Ostrel::Managers {

class LoadingManager;

// The game scene's start: loads the current level, then lets the tutorial or, without it, the start
// window wait for the first touch.
class MainScene : public Engine::Component {
public:
    MainScene() = default;
    MainScene(const MainScene& other) = default;

    Engine::Ref<LoadingManager> loadingManager;
    Engine::Ref<TutorialManager> tutorialManager;
    Engine::Ref<UI::StartWindow::StartWindowController> startWindowController;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void DefaultStartWindow();
    // The start window comes up with the next level load; here it only starts listening.
    void OnTutorialPassed();

    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Managers
