#include "game/autoplay/AutoplayBot.hpp"

#include <fmt/format.h>

#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/player/HairController.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/player/RaceWindow.hpp"
#include "game/road/GateController.hpp"
#include "game/road/GateCreator.hpp"
#include "game/ui/AdditionalRewardController.hpp"
#include "game/ui/LoseWindow.hpp"
#include "game/ui/LoadingWindow.hpp"

namespace Ostrel::Autoplay {

using Game::Player::PathMoveState;
using Game::Player::PlayerMoveController;
using Managers::GameManager;

namespace {
// How far ahead of an obstacle the bot lets go, in seconds of running: the tool needs a moment to rise.
constexpr float kRaiseLead = 0.25f;
constexpr float kLookAhead = 1.5f;

glm::vec2 CentreOf(const Engine::Component& c) {
    if (auto* rt = c.GetComponent<Engine::RectTransform>()) return rt->GetScreenRect().Center();
    return {0.0f, 0.0f};
}
bool Shown(const Engine::Component* c) { return c && c->GetGameObject().IsActiveInHierarchy(); }
}  // namespace

std::string LevelReport::Line() const {
    return fmt::format("level {:3}  {:7}  hairs shaved {:3}  missed {:3}  obstacles hit {}  race bonus {:.2f}  gates {:2}  coins {}",
                       level, won ? "victory" : "defeat", hairsShaved, hairsMissed, obstaclesHit, raceBonus, gatesPassed,
                       coins);
}

AutoplayBot::AutoplayBot(Engine::Runtime& runtime, PointerSink& pointer, BotSettings settings)
    : _runtime(runtime), _pointer(pointer), _settings(settings), _random(settings.seed ^ 0xB07B07ull) {}

AutoplayBot::~AutoplayBot() {
    for (auto& detach : _detach) detach();
}

void AutoplayBot::Attach() {
    GameManager* game = GameManager::Instance();
    auto* loading = _runtime.FindObjectOfType<Managers::LoadingManager>();
    if (!game || !loading) return;
    Engine::Ref<GameManager> g = game;
    Engine::Ref<Managers::LoadingManager> l = loading;
    Engine::Delegate<> start = [this] { OnStart(); };
    Engine::Delegate<> damage = [this] { ++_current.obstaclesHit; };
    Engine::Delegate<float> raceEnd = [this](float b) { OnRaceEnd(b); };
    Engine::Delegate<> win = [this] { OnEnd(true); };
    Engine::Delegate<> over = [this] { OnEnd(false); };
    Engine::Delegate<> load = [this] { OnLoad(); };
    game->StartGameEvent += start;
    game->HeroDamageEvent += damage;
    game->RaceRoadEndEvent += raceEnd;
    game->GameWinEvent += win;
    game->GameOverEvent += over;
    loading->LoadLevelEvent += load;
    _detach.push_back([=] {
        if (g) {
            g->StartGameEvent -= start;
            g->HeroDamageEvent -= damage;
            g->RaceRoadEndEvent -= raceEnd;
            g->GameWinEvent -= win;
            g->GameOverEvent -= over;
        }
        if (l) l->LoadLevelEvent -= load;
    });
    _attached = true;
}

void AutoplayBot::Press(glm::vec2 at) {
    if (_down) return;
    _pointer.PointerDown(at);
    _down = true;
    _downAt = at;
}

void AutoplayBot::Lift() {
    if (!_down) return;
    _pointer.PointerUp(_downAt);
    _down = false;
}

void AutoplayBot::Click(const Engine::Button& button) {
    Lift();
    const glm::vec2 at = CentreOf(button);
    _pointer.PointerDown(at);
    _pointer.PointerUp(at);
}

glm::vec2 AutoplayBot::JoystickCentre() const {
    auto* player = _runtime.FindObjectOfType<PlayerMoveController>();
    return player && player->joystick ? CentreOf(*player->joystick) : glm::vec2(0.0f);
}

bool AutoplayBot::JudgedRight(const Engine::GameObject& object) {
    auto [it, fresh] = _judgement.try_emplace(&object, true);
    if (fresh) it->second = _random.Value() < _settings.skill;
    return it->second;
}

// The next thing on the road decides: a hair wants the tool down, an obstacle wants it up in time.
bool AutoplayBot::WantsHeld() {
    auto* player = _runtime.FindObjectOfType<PlayerMoveController>();
    if (!player) return true;
    const float z = player->GetTransform().GetPosition().z;
    const float speed = std::max(player->GetCurrentForwardSpeed(), 1.0f);
    const Engine::GameObject* next = nullptr;
    float nextZ = 0.0f;
    _runtime.ForEachObject(
        [&](Engine::GameObject& o) {
            if (!o.CompareTag("Hair") && !o.CompareTag("Obstacle")) return true;
            const float oz = o.GetTransform().GetPosition().z;
            // An obstacle still counts while the tool is over it.
            const float behind = o.CompareTag("Obstacle") ? -0.5f : -0.1f;
            if (oz - z < behind || oz - z > speed * kLookAhead) return true;
            if (!next || oz < nextZ) {
                next = &o;
                nextZ = oz;
            }
            return true;
        },
        false);
    if (!next) return true;
    const bool right = JudgedRight(*next);
    if (next->CompareTag("Obstacle")) {
        const bool close = nextZ - z < speed * kRaiseLead + 0.6f;
        return right ? !close : true;
    }
    return right;
}

void AutoplayBot::BeforeFrame() {
    if (!_attached) Attach();
    if (!_attached || Finished()) return;
    const double now = _runtime.GetTime().RealTime();
    auto* loadingWindow = _runtime.FindObjectOfType<UI::Loading::LoadingWindow>();
    if (Shown(loadingWindow)) return;  // nothing to touch while a level loads

    if (auto* lose = _runtime.FindObjectOfType<UI::LoseWindow>(); Shown(lose) && lose->continueButton) {
        if (now >= _clickAt && Shown(lose->continueButton.Get())) {
            Click(*lose->continueButton);
            _clickAt = now + 0.5;
        }
        return;
    }
    if (auto* reward = _runtime.FindObjectOfType<UI::Victory::AdditionalRewardController>(); reward && reward->missButton) {
        if (Shown(reward->missButton.Get())) {
            if (now >= _clickAt) {
                Click(*reward->missButton);
                _clickAt = now + 0.5;
            }
            return;
        }
    }

    auto* player = _runtime.FindObjectOfType<PlayerMoveController>();
    if (!player) return;
    switch (player->GetMoveState()) {
        case PathMoveState::Stop:
            if (_phase == Phase::Ended) {
                Lift();
                return;
            }
            // The first touch on the play area starts the game (or the tutorial).
            if (_down) {
                Lift();
            } else if (now >= _clickAt) {
                Press(JoystickCentre());
                _clickAt = now + 0.3;
            }
            return;
        case PathMoveState::MainState:
            if (WantsHeld())
                Press(JoystickCentre());
            else
                Lift();
            return;
        case PathMoveState::FinishState: {
            auto* race = _runtime.FindObjectOfType<Game::Race::RaceWindow>();
            if (Shown(race) && race->tapButton && now >= _nextTapAt) {
                Click(*race->tapButton);
                _nextTapAt = now + 1.0 / std::max(0.1f, _settings.tapsPerSecond);
            } else if (!Shown(race)) {
                Lift();
            }
            return;
        }
    }
}

void AutoplayBot::OnStart() {
    _phase = Phase::Running;
    _levelOpen = true;
    _current = LevelReport{};
    if (GameManager* game = GameManager::Instance()) _current.level = game->GetCurrentLevel();
    auto* currency = _runtime.FindObjectOfType<Managers::CurrencySystem::CurrencyManager>();
    _coinsAtStart = currency ? currency->CurrencyCount() : 0;
    _judgement.clear();
}

void AutoplayBot::OnRaceEnd(float bonus) { _current.raceBonus = bonus; }

void AutoplayBot::OnEnd(bool won) {
    if (!_levelOpen || _phase == Phase::Ended) return;
    _phase = Phase::Ended;
    _current.won = won;
    auto* player = _runtime.FindObjectOfType<PlayerMoveController>();
    const bool finishedRoad = won || (player && player->GetMoveState() == PathMoveState::FinishState);
    const float z = player ? player->GetTransform().GetPosition().z : 0.0f;
    int passed = 0;
    for (auto* hair : _runtime.FindObjectsOfType<Game::Player::HairController>(true)) {
        const bool shaved = hair->disableObject && !hair->disableObject->IsActiveSelf();
        const bool behind = finishedRoad || hair->GetTransform().GetPosition().z < z;
        _current.hairsShaved += shaved ? 1 : 0;
        passed += behind ? 1 : 0;
    }
    _current.hairsMissed = std::max(0, passed - _current.hairsShaved);
    if (auto* gates = _runtime.FindObjectOfType<Road::GateCreator>()) {
        for (const auto& gate : gates->GetGates()) {
            auto* controller = gate ? gate->GetComponent<Road::GateController>() : nullptr;
            if (controller && controller->glassObject && !controller->glassObject->IsActiveSelf()) ++_current.gatesPassed;
        }
    }
}

// The next load closes the attempt: by then a victory's coins have been paid.
void AutoplayBot::OnLoad() {
    if (!_levelOpen || _phase != Phase::Ended) return;
    auto* currency = _runtime.FindObjectOfType<Managers::CurrencySystem::CurrencyManager>();
    _current.coins = (currency ? currency->CurrencyCount() : 0) - _coinsAtStart;
    _levelOpen = false;
    _phase = Phase::Waiting;
    ++_reported;
    if (onLevelEnd) onLevelEnd(_current);
}

}  // namespace Ostrel::Autoplay
