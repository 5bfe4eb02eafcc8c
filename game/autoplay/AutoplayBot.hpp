#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {
class Runtime;
class Button;
class GameObject;
}  // namespace Engine

namespace Ostrel::Game::Player {
class PlayerMoveController;
}
namespace Ostrel::Game::Race {
class RaceWindow;
}
namespace Ostrel::UI {
class LoseWindow;
namespace ShopSystem {
class ShopWindow;
}
namespace StartWindow {
class StartWindowController;
}
namespace Loading {
class LoadingWindow;
}
namespace Victory {
class AdditionalRewardController;
}
}  // namespace Ostrel::UI

namespace Ostrel::Autoplay {

// Where the bot's touches go: the program connects it to the platform's input.
class PointerSink {
public:
    virtual ~PointerSink() = default;
    virtual void PointerDown(glm::vec2 screen) = 0;
    virtual void PointerUp(glm::vec2 screen) = 0;
    // The back key. The bot presses it only on an advert that would never close by itself; a sink
    // whose network closes its adverts (headless) may leave it.
    virtual void Back() {}
};

struct BotSettings {
    std::uint64_t seed = 1;
    // How often the bot judges an object right (0 to 1). At 1 it shaves every hair it can reach and
    // clears every obstacle; below, each object is misjudged with the odds 1 − skill: an obstacle by a
    // late release or an early hold, a hair by passing over it.
    float skill = 0.9f;
    float tapsPerSecond = 8.0f;  // in the race, real time
    int levels = 5;
    // Seconds between a decided release or hold and the touch that makes it: the mean of a player's
    // reaction, and the spread (one standard deviation) of each touch's delay around it, drawn per
    // touch. The bot anticipates: it decides from where the tool will be once its touch lands, and
    // keeps on the safe side of the spread, so a late hand costs hairs passed over and, when a touch
    // comes later than the bot allowed for, the odd hit. A tool that has slowed to a stop over a row
    // of obstacles is tapped on or, failing that, put down: a slow player takes a hit, never waits.
    float reactionSeconds = 0.0f;
    float reactionSpreadSeconds = 0.0f;
    // The chance of claiming the victory's extra reward by watching a rewarded advert (else declined).
    float adChance = 0.0f;
    // When the bot opens the shop at the start window and buys random skins for coins.
    enum class Shop { Never, WhenAffordable, SaveUp };
    Shop shop = Shop::Never;
    int saveUp = 0;  // SaveUp: the shop is opened once this many coins (and a skin's price) are in hand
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

// Plays the game the way a player does, with the pointer only: holds the tool down and lets go just
// in time for it to rise over each obstacle (right as often as its skill says), taps in the race, and
// goes on through the victory window's decline button and the defeat window's continue button.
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
    // Skins the bot has bought in the shop (touches of its buy button that were taken).
    int SkinsBought() const { return _skinsBought; }

    std::function<void(const LevelReport&)> onLevelEnd;

private:
    enum class Phase { Waiting, Running, Race, Ended };
    enum class Mistake { None, LateRelease, EarlyHold, PassOver };

    // One hair or obstacle of the road as the bot sees it: the world box of the volume that counts
    // (an obstacle's hit volume, a hair's shaving volume) and how the bot judges it.
    struct RoadObject {
        bool obstacle = false;
        glm::vec3 min{0.0f};
        glm::vec3 max{0.0f};
        Engine::Ref<Engine::Component> volume;  // switched off once it has reported
        Mistake mistake = Mistake::None;
        float mistakeSeconds = 0.0f;  // how late the release or how early the hold
        bool takenOn = false;         // a stopped tool is put down onto it: it no longer counts
    };
    // The tool, as far as the next frames go.
    struct ToolState {
        glm::vec3 centre{0.0f};
        float vertical = 0.0f;  // local x of the player's vertical child
        float speed = 0.0f;
    };

    void Attach();
    void Press(glm::vec2 at);
    void Lift();
    void Click(const Engine::Button& button);
    void Hold(bool held, double now);
    // A touch at `now + delay`, held for `holdSeconds` when that is positive (a tap), after every
    // touch already on its way.
    void Queue(double now, bool held, double delay, double holdSeconds = 0.0);
    void LandDue(double now);
    // A human hand: the decision for this frame, taken against the tool as it will be when the touch
    // lands. Queues what it decides.
    void PlanAsAPerson(double now);
    bool Human() const { return _settings.reactionSeconds > 0.0f || _settings.reactionSpreadSeconds > 0.0f; }
    double DrawDelay();
    double EarliestDelay() const;
    double LatestDelay() const;
    ToolState ToolNow() const;
    float FrameSeconds() const;
    // The tool after `frames` frames with the touches on their way landing as queued.
    ToolState Predict(ToolState s, double now, int frames, float dt) const;
    bool PlannedHold() const { return _touches.empty() ? _down : _touches.back().second; }
    bool AdvertShowing() const;
    // Closes an advert the network leaves to the player, as a player does once its close is there.
    void CloseAdvert(double now);
    bool Shopping(double now);
    bool WantsSkin();
    bool WantsHeld();
    // What the judgements of the objects ahead want of the tool at `now`: down, unless a misjudged
    // hair is passed over.
    bool JudgedHold(const ToolState& now);
    void ReadRoad();
    bool Counts(const RoadObject& obstacle, float toolZ, float speed) const;
    bool Hits(const ToolState& now, bool toTheSkin, float dt) const { return FirstHit(now, toTheSkin ? -1 : 1, dt) >= 0; }
    // The road index of the first obstacle the tool touches when held for `holdFrames` more frames
    // (-1: until it is down on the skin) and let go after; -1 when none.
    int FirstHit(const ToolState& now, int holdFrames, float dt) const;
    bool Slow(const ToolState& now) const;
    bool HairUnder(const ToolState& now) const;
    ToolState NextFrame(const ToolState& s, bool held, float dt) const;
    void OnStart();
    void OnRaceEnd(float bonus);
    void OnEnd(bool won);
    void OnLoad();
    glm::vec2 JoystickCentre();
    // The scene's one component of a kind, looked up once (hidden ones too) and again after a load.
    template <class T>
    T* Find(Engine::Ref<T>& slot);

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
    std::vector<RoadObject> _road;  // in road order
    std::size_t _passed = 0;        // objects before this one are behind the tool
    bool _lifted = false;           // let go for an obstacle, not yet clear to come down
    Engine::Ref<Game::Player::PlayerMoveController> _player;
    Engine::Ref<UI::Loading::LoadingWindow> _loadingWindow;
    Engine::Ref<UI::LoseWindow> _loseWindow;
    Engine::Ref<UI::Victory::AdditionalRewardController> _reward;
    Engine::Ref<Game::Race::RaceWindow> _raceWindow;
    Engine::Ref<Engine::Component> _tool;
    float _toolRadius = 0.0f;
    Engine::Subscriptions _subscriptions;
    // The profile's choices (adverts, reaction), drawn apart from the judgements so that a profile
    // without them plays exactly as before.
    Engine::Random _choices;
    std::vector<std::pair<double, bool>> _touches;  // planned holds and releases still to come, in order
    bool _offerSeen = false;        // the victory's extra reward has been decided
    bool _claim = false;
    double _claimedAt = -1.0;
    bool _shopDone = false;         // the shop has been visited since the last start
    int _skinsBought = 0;
    Engine::Ref<UI::ShopSystem::ShopWindow> _shopWindow;
    Engine::Ref<UI::StartWindow::StartWindowController> _startWindow;
};

}  // namespace Ostrel::Autoplay
