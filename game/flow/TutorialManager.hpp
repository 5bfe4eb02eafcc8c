#pragma once

#include "game/flow/TutorialState.hpp"
#include "game/foundation/StateManager.hpp"

// Owns the saved mark that the first level's tutorial has been completed.
class TutorialManager : public Ostrel::SaveServices::StateManager<TutorialState> {
public:
    TutorialManager() = default;
    TutorialManager(const TutorialManager& other) = default;

    bool IsPassed() const { return State && State->IsPassed; }

protected:
    void CreateNewState() override {
        State = std::make_shared<TutorialState>();
        State->IsPassed = false;
    }
};
