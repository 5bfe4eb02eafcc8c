/*
 * Runs the tutorial from scene start to the first victory. The victory listener is added at Start
 * whether or not the tutorial runs, and a successful TryStartTutorial adds a second one for level
 * loads. Both live in one subscription set, which the victory or the destruction of the component
 * empties.
 */
#include "game/flow/TutorialManager.hpp"

#include "engine/core/Fields.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/ui/TutorialWindow.hpp"

using Ostrel::Managers::GameManager;

void TutorialManager::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("tutorialWindow", tutorialWindow);
    f("tutorialEnable", tutorialEnable);
}

void TutorialManager::CreateNewState() {
    State = std::make_shared<TutorialState>();
    State->IsPassed = false;
}

void TutorialManager::Start() {
    _gameManager = GameManager::Instance();
    if (_gameManager)
        _subscriptions.Add(_gameManager->GameWinEvent.Listen(this, &TutorialManager::OnGameWin));
}

void TutorialManager::OnDestroy() {
    _subscriptions.Clear();
}

bool TutorialManager::TryStartTutorial() {
    // Tested before anything is shown or subscribed, so a refusal leaves no trace.
    if (!tutorialEnable || IsTutorialIsPassed())
        return false;
    TutorialWindowInitialize();
    if (loadingManager)
        _subscriptions.Add(
            loadingManager->LoadLevelEvent.Listen(this, &TutorialManager::TutorialWindowInitialize));
    return true;
}

void TutorialManager::TutorialWindowInitialize() {
    if (!tutorialWindow)
        return;
    tutorialWindow->Init();
    tutorialWindow->ShowWindow();
}

void TutorialManager::OnGameWin() {
    // Both of its subscriptions end: the victory handler and the window's preparation on every load.
    _subscriptions.Clear();
    if (State)
        State->IsPassed = true;
    // Raised after the mark is set, so a listener that asks IsTutorialIsPassed gets true when a
    // record exists.
    TutorialPassedEvent.Invoke();
}
