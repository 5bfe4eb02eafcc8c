#pragma once

#include "engine/core/Subscription.hpp"
#include "game/flow/LevelState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers {
class LoadingManager;
}
namespace Ostrel::Road {
class GamePathController;
}

// Owns the saved number of the level to play: builds that level's road at every load and advances
// the number on victory (saved with the next save of any record).
class LevelManager : public Ostrel::SaveServices::StateManager<LevelState> {
public:
    LevelManager() = default;
    LevelManager(const LevelManager& other) = default;

    Engine::Ref<Ostrel::Managers::LoadingManager> loadingManager;
    Engine::Ref<Ostrel::Road::GamePathController> gamePathController;

    int CurrentLevel() const { return State ? State->CurrentLevel : 1; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void CreateNewState() override;

private:
    void BuildLevel();
    void OnGameWin();

    Engine::Subscriptions _subscriptions;
};
