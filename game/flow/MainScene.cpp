/*
 * Opens the play scene: the level load goes out first, the start window is hidden, and then either
 * the tutorial takes over or the start window is set up and shown. The tutorial's end comes back
 * through a subscription that lasts until the scene is destroyed.
 */
#include "game/flow/MainScene.hpp"

#include "engine/core/Fields.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/flow/TutorialManager.hpp"
#include "game/ui/StartWindowController.hpp"

namespace Ostrel::Managers {

void MainScene::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("tutorialManager", tutorialManager);
    f("startWindowController", startWindowController);
}

void MainScene::Start() {
    if (loadingManager)
        loadingManager->LoadLevel();
    if (startWindowController)
        startWindowController->HideWindow();
    // LoadLevel has already run, so the tutorial's own listener for level loads misses this first
    // one; TryStartTutorial therefore shows its window itself.
    if (tutorialManager && tutorialManager->TryStartTutorial())
        _subscriptions.Add(tutorialManager->TutorialPassedEvent.Listen(this, &MainScene::OnTutorialPassed));
    else
        DefaultStartWindow();
}

void MainScene::OnDestroy() {
    _subscriptions.Clear();
}

void MainScene::DefaultStartWindow() {
    if (!startWindowController)
        return;
    startWindowController->Init();
    if (!startWindowController->IsActiveWindow())
        startWindowController->ShowWindow();
}

void MainScene::OnTutorialPassed() {
    if (startWindowController)
        startWindowController->Init();
}

}  // namespace Ostrel::Managers
