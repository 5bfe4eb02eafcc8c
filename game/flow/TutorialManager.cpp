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
        _gameManager->GameWinEvent.Subscribe(this, &TutorialManager::OnGameWin);
}

void TutorialManager::OnDestroy() {
    if (_gameManager)
        _gameManager->GameWinEvent.Unsubscribe(this, &TutorialManager::OnGameWin);
    if (loadingManager)
        loadingManager->LoadLevelEvent.Unsubscribe(this, &TutorialManager::TutorialWindowInitialize);
}

bool TutorialManager::TryStartTutorial() {
    if (!tutorialEnable || IsTutorialIsPassed())
        return false;
    TutorialWindowInitialize();
    if (loadingManager)
        loadingManager->LoadLevelEvent.Subscribe(this, &TutorialManager::TutorialWindowInitialize);
    return true;
}

void TutorialManager::TutorialWindowInitialize() {
    if (!tutorialWindow)
        return;
    tutorialWindow->Init();
    tutorialWindow->ShowWindow();
}

void TutorialManager::OnGameWin() {
    if (_gameManager)
        _gameManager->GameWinEvent.Unsubscribe(this, &TutorialManager::OnGameWin);
    if (loadingManager)
        loadingManager->LoadLevelEvent.Unsubscribe(this, &TutorialManager::TutorialWindowInitialize);
    if (State)
        State->IsPassed = true;
    TutorialPassedEvent.Invoke();
}
