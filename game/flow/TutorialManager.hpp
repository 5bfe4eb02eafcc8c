#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/Subscription.hpp"
#include "game/flow/TutorialState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers {
class GameManager;
class LoadingManager;
}  // namespace Ostrel::Managers
namespace Ostrel::UI::Tutorial {
class TutorialWindow;
}

// Runs the guided first level until the player has won once: decides whether the tutorial starts,
// keeps the saved passed-mark and announces when the tutorial level is won.
class TutorialManager : public Ostrel::SaveServices::StateManager<TutorialState> {
public:
    TutorialManager() = default;
    TutorialManager(const TutorialManager& other) = default;

    Engine::Ref<Ostrel::Managers::LoadingManager> loadingManager;
    Engine::Ref<Ostrel::UI::Tutorial::TutorialWindow> tutorialWindow;
    // The master switch: when off the tutorial never runs (a victory still marks it passed).
    bool tutorialEnable = true;

    // Raised once, at the victory that passes the tutorial.
    Engine::Event<> TutorialPassedEvent;

    bool IsTutorialIsPassed() const { return State && State->IsPassed; }

    // Shows the tutorial window now and at every later level load, unless the tutorial is switched off
    // or passed. True when it started.
    bool TryStartTutorial();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;
    void CreateNewState() override;

private:
    void TutorialWindowInitialize();
    // The mark reaches the save file with the next save of any record.
    void OnGameWin();

    Engine::Ref<Ostrel::Managers::GameManager> _gameManager;
    // Victory, from the scene start; level loads, while the tutorial runs.
    Engine::Subscriptions _subscriptions;
};
