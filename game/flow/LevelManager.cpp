#include "game/flow/LevelManager.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/road/GamePathController.hpp"

using Ostrel::Managers::GameManager;

void LevelManager::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("gamePathController", gamePathController);
}

void LevelManager::CreateNewState() {
    State = std::make_shared<LevelState>();
    State->CurrentLevel = 1;
}

void LevelManager::Awake() {
    StateManager::Awake();
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &LevelManager::BuildLevel));
    if (GameManager* game = GameManager::Instance())
        _subscriptions.Add(game->GameWinEvent.Listen(this, &LevelManager::OnGameWin));
}

void LevelManager::OnDestroy() {
    _subscriptions.Clear();
}

void LevelManager::BuildLevel() {
    auto* data = Ostrel::Data::DataManager::Instance();
    if (!data) {
        Engine::Log::Error("LevelManager: no DataManager in the scene; level {} cannot be built", CurrentLevel());
        return;
    }
    if (gamePathController) gamePathController->InitRoad(data->GetLevel(CurrentLevel()));
}

void LevelManager::OnGameWin() { State->CurrentLevel += 1; }
