#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"

namespace Engine {
class Runtime;
class Button;
class GameObject;
}  // namespace Engine

namespace Ostrel::Autoplay {

// Where the bot's touches go: the program connects it to the platform's input.
class PointerSink {
public:
    virtual ~PointerSink() = default;
    virtual void PointerDown(glm::vec2 screen) = 0;
    virtual void PointerUp(glm::vec2 screen) = 0;
};

struct BotSettings {
    std::uint64_t seed = 1;
    // How often the bot judges an object right: holds for a hair, lets go for an obstacle (0 to 1).
    float skill = 0.9f;
    float tapsPerSecond = 8.0f;  // in the race, real time
    int levels = 5;
};

// What one attempt at a level came to.
struct LevelReport {
    int level = 0;
    bool won = false;
    int hairsShaved = 0;
    int hairsMissed = 0;
    int obstaclesHit = 0;
    float raceBonus = 0.0f;
    int gatesPassed = 0;
    int coins = 0;
    std::string Line() const;
};

// Plays the game the way a player does, with the pointer only: holds over hairs, lets go before
// obstacles (right as often as its skill says), taps in the race, and goes on through the victory
// window's decline button and the defeat window's continue button.
class AutoplayBot {
public:
    AutoplayBot(Engine::Runtime& runtime, PointerSink& pointer, BotSettings settings);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Looks at the game and presses or lifts the pointer; call it before every frame.
    void BeforeFrame();
    bool Finished() const { return _reported >= _settings.levels; }
    int LevelsReported() const { return _reported; }

    std::function<void(const LevelReport&)> onLevelEnd;

private:
    enum class Phase { Waiting, Running, Race, Ended };

    void Attach();
    void Press(glm::vec2 at);
    void Lift();
    void Click(const Engine::Button& button);
    bool WantsHeld();
    bool JudgedRight(const Engine::GameObject& object);
    void OnStart();
    void OnRaceEnd(float bonus);
    void OnEnd(bool won);
    void OnLoad();
    glm::vec2 JoystickCentre() const;

    Engine::Runtime& _runtime;
    PointerSink& _pointer;
    BotSettings _settings;
    Engine::Random _random;
    Phase _phase = Phase::Waiting;
    bool _attached = false;
    bool _down = false;
    glm::vec2 _downAt{0.0f};
    double _nextTapAt = 0.0;
    double _clickAt = 0.0;
    int _reported = 0;
    bool _levelOpen = false;
    int _coinsAtStart = 0;
    LevelReport _current;
    std::unordered_map<const void*, bool> _judgement;
    std::vector<std::function<void()>> _detach;
};

}  // namespace Ostrel::Autoplay
