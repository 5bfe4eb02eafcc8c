/*
 * Links the saved level number to the two events that use it: LoadLevelEvent builds the road for
 * the current number, and GameWinEvent raises the number by one. A win does not touch the road
 * already standing; the new number takes effect at the next load.
 */
#include "game/flow/LevelManager.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "game/economy/SaturatingMath.hpp"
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
    // The base Awake runs first because the check below reads State.
    StateManager::Awake();
    // Levels count from 1; a smaller number can only come from an edited or damaged file.
    if (State && State->CurrentLevel < 1) {
        Engine::Log::Warning("SAVE: the saved level {} is below 1; level 1 is played", State->CurrentLevel);
        // Corrected in memory only; nothing is saved here.
        State->CurrentLevel = 1;
    }
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &LevelManager::BuildLevel));
    // The game manager is looked up this once: if there is none at this moment, victories do not
    // advance the number.
    if (GameManager* game = GameManager::Instance())
        _subscriptions.Add(game->GameWinEvent.Listen(this, &LevelManager::OnGameWin));
}

void LevelManager::OnDestroy() {
    _subscriptions.Clear();
}

void LevelManager::BuildLevel() {
    auto* data = Ostrel::Data::DataManager::Instance();
    if (!data) {
        Engine::Log::Error("LEVEL: no DataManager in the scene; level {} cannot be built", CurrentLevel());
        // The road is left as it is and the level number is kept.
        return;
    }
    if (gamePathController) gamePathController->InitRoad(data->GetLevel(CurrentLevel()));
}

// The number stops at the 32-bit limit rather than wrap back to the lowest level.
void LevelManager::OnGameWin() {
    State->CurrentLevel = Ostrel::Managers::SaturatingAdd(State->CurrentLevel, 1);
}
