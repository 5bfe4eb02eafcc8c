#pragma once

#include "engine/core/Event.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/foundation/SingletonMono.hpp"

class LevelManager;
namespace Ostrel::Game::Race {
class RaceWindow;
}

namespace Ostrel::Managers {

class LoadingManager;

// The hub of play: the hero's health for the current attempt and the nine events through which the
// game learns what happens in a level.
class GameManager : public SingletonMono<GameManager> {
public:
    GameManager() = default;
    GameManager(const GameManager& other) = default;

    Engine::Ref<Engine::Canvas> mainCanvas;
    Engine::Ref<LoadingManager> loadingManager;
    Engine::Ref<Game::Race::RaceWindow> raceWindow;
    Engine::Ref<LevelManager> levelManager;

    Engine::Event<> StartGameEvent;
    Engine::Event<> GameOverEvent;
    Engine::Event<> GameWinEvent;
    Engine::Event<> RaceRoadStartedEvent;
    Engine::Event<float> RaceRoadEndEvent;
    Engine::Event<> LevelLoadedEvent;
    Engine::Event<float> MainPathProgressEvent;
    Engine::Event<> HeroDamageEvent;
    Engine::Event<> ObstacleComingEvent;

    int GetCurrentLevel() const;
    int GetCurrentHealth() const { return _currentHealth; }

    void StartGame();
    void GameWin();
    void RaceRoadStared();
    // Raises RaceRoadEndEvent with the race bar's fill, then hides the race window.
    void RaceRoadEnd();
    void MainPathProgress(float progress);
    // Health falls first, the event follows, and defeat comes when health is at or below 0.
    void HeroDamage(int damage);
    void ObstacleComing();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void GameOver();
    void OnLevelLoaded();
    void ResetHealth();

    int _currentHealth = 0;
    bool _defeatReported = false;
    double _lastHitAt = -1.0;  // game time of the last hit that took a life this run; -1: none yet  // this run's defeat has gone to analytics
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Managers
