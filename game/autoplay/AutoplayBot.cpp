#include "game/autoplay/AutoplayBot.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TouchArea.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/economy/SlotsPickerController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/foundation/RoadConfig.hpp"
#include "game/player/ContactTriggers.hpp"
#include "game/player/HairController.hpp"
#include "game/player/ObstacleController.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/player/RaceWindow.hpp"
#include "game/road/GateController.hpp"
#include "game/road/GateCreator.hpp"
#include "game/ui/AdditionalRewardController.hpp"
#include "game/ui/LoseWindow.hpp"
#include "game/ui/LoadingWindow.hpp"
#include "game/ui/ShopWindow.hpp"
#include "game/ui/StartWindowController.hpp"
#include "services/ads/LocalAdNetwork.hpp"

namespace Ostrel::Autoplay {

using Game::Player::PathMoveState;
using Game::Player::PlayerMoveController;
using Managers::GameManager;

namespace {
// Room kept between the tool and an obstacle's hit volume, world units.
constexpr float kClearance = 0.03f;
// Longest look ahead, in frames: the tool is fully up well before this.
constexpr int kMaxPlanFrames = 90;
// A tool up over obstacles and slower than this share of the road's speed has all but stopped.
constexpr float kStoppedShare = 0.1f;

glm::vec2 CentreOf(const Engine::Component& c) {
    if (auto* rt = c.GetComponent<Engine::RectTransform>()) return rt->GetScreenRect().Center();
    return {0.0f, 0.0f};
}
// A point of the button that the pointer reaches: its centre, unless something on top covers that
// (the banner's backing strip can lie over a low button), then the first of a grid over it that does.
glm::vec2 ReachablePoint(const Engine::Component& button) {
    auto* rt = button.GetComponent<Engine::RectTransform>();
    const Engine::UiSystem* ui = Engine::UiSystem::Find(button.GetGameObject().GetRuntime());
    if (!rt) return {0.0f, 0.0f};
    const auto rect = rt->GetScreenRect();
    if (!ui) return rect.Center();
    auto reaches = [&](glm::vec2 p) {
        const Engine::GameObject* hit = ui->Raycast(p);
        for (const Engine::Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->GetParent())
            if (&t->GetGameObject() == &button.GetGameObject()) return true;
        return false;
    };
    if (reaches(rect.Center())) return rect.Center();
    for (const float fy : {0.9f, 0.75f, 0.6f, 0.4f, 0.25f, 0.1f})
        for (const float fx : {0.5f, 0.25f, 0.75f}) {
            const glm::vec2 p = rect.min + rect.size * glm::vec2(fx, fy);
            if (reaches(p)) return p;
        }
    return rect.Center();
}

bool Shown(const Engine::Component* c) { return c && c->GetGameObject().IsActiveInHierarchy(); }

float DistanceToBox(const glm::vec3& p, const glm::vec3& min, const glm::vec3& max) {
    return glm::distance(p, glm::clamp(p, min, max));
}
}  // namespace

std::string LevelReport::Line() const {
    return fmt::format("level {:3}  {:7}  hairs shaved {:3}  missed {:3}  obstacles hit {}  race bonus {:.2f}  gates {:2}  coins {}",
                       level, won ? "victory" : "defeat", hairsShaved, hairsMissed, obstaclesHit, raceBonus, gatesPassed,
                       coins);
}

AutoplayBot::AutoplayBot(Engine::Runtime& runtime, PointerSink& pointer, BotSettings settings)
    : _runtime(runtime),
      _pointer(pointer),
      _settings(settings),
      _random(settings.seed ^ 0xB07B07ull),
      _choices(settings.seed ^ 0xC401CE5ull) {}

AutoplayBot::~AutoplayBot() {
    _subscriptions.Clear();
}

void AutoplayBot::Attach() {
    GameManager* game = GameManager::Instance();
    auto* loading = _runtime.FindObjectOfType<Managers::LoadingManager>();
    if (!game || !loading) return;
    _subscriptions.Add(game->StartGameEvent.Listen([this] { OnStart(); }));
    _subscriptions.Add(game->HeroDamageEvent.Listen([this] { ++_current.obstaclesHit; }));
    _subscriptions.Add(game->RaceRoadEndEvent.Listen([this](float b) { OnRaceEnd(b); }));
    _subscriptions.Add(game->GameWinEvent.Listen([this] { OnEnd(true); }));
    _subscriptions.Add(game->GameOverEvent.Listen([this] { OnEnd(false); }));
    _subscriptions.Add(loading->LoadLevelEvent.Listen([this] { OnLoad(); }));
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
    const glm::vec2 at = ReachablePoint(button);
    _pointer.PointerDown(at);
    _pointer.PointerUp(at);
}

// Without a reaction time a decided hold or release reaches the pointer at once.
void AutoplayBot::Hold(bool held, double) {
    if (held)
        Press(JoystickCentre());
    else
        Lift();
}

void AutoplayBot::Queue(double now, bool held, double delay, double holdSeconds) {
    double at = now + delay;
    if (!_touches.empty()) at = std::max(at, _touches.back().first);
    _touches.emplace_back(at, held);
    if (holdSeconds > 0.0) _touches.emplace_back(at + holdSeconds, !held);
}

void AutoplayBot::LandDue(double now) {
    std::size_t due = 0;
    for (; due < _touches.size() && _touches[due].first <= now; ++due) {
        if (_touches[due].second)
            Press(JoystickCentre());
        else
            Lift();
    }
    _touches.erase(_touches.begin(), _touches.begin() + static_cast<std::ptrdiff_t>(due));
}

// The delay of one touch: the mean and the spread, by a sum of four even draws (close to a normal
// spread, and never further out than 3.5 spreads), never before the decision.
double AutoplayBot::DrawDelay() {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += _choices.Value();
    const double z = (static_cast<double>(sum) - 2.0) * std::sqrt(3.0);
    return std::max(0.0, static_cast<double>(_settings.reactionSeconds) + z * _settings.reactionSpreadSeconds);
}

// The bot allows for touches up to two spreads early or late: one in about twenty-five comes further
// out than that.
double AutoplayBot::EarliestDelay() const {
    return std::max(0.0, static_cast<double>(_settings.reactionSeconds) - 2.0 * _settings.reactionSpreadSeconds);
}
double AutoplayBot::LatestDelay() const {
    return static_cast<double>(_settings.reactionSeconds) + 2.0 * _settings.reactionSpreadSeconds;
}

// Nobody touches the game under a full-screen advert; the headless network closes it by itself.
bool AutoplayBot::AdvertShowing() const {
    auto* network = dynamic_cast<Services::LocalAdNetwork*>(_runtime.Modules().Find<Services::IAdsService>());
    return network && network->GetShowingAd().has_value();
}

// In the window the network waits for the player's close: the bot gives it the back key, which does
// what the advert's close button does once that is there.
void AutoplayBot::CloseAdvert(double now) {
    auto* network = dynamic_cast<Services::LocalAdNetwork*>(_runtime.Modules().Find<Services::IAdsService>());
    if (!network || network->Settings().autoClose >= 0.0f || now < _clickAt) return;
    if (const auto showing = network->GetShowingAd(); showing && showing->closeAvailable) {
        _pointer.Back();
        _clickAt = now + 0.5;
    }
}

// Whether the profile spends its coins now: a skin left to buy, its price in hand, and enough saved.
bool AutoplayBot::WantsSkin() {
    if (_settings.shop == BotSettings::Shop::Never) return false;
    auto* shop = Find(_shopWindow);
    if (!shop || !shop->shopManager || !shop->currencyManager) return false;
    if (shop->slotsController && shop->slotsController->AvailableToPurchaseSlotsCount() == 0) return false;
    if (!shop->shopManager->CanAfford()) return false;
    // Saving up: once the sum is there the shop is opened and every skin in reach is bought.
    return _settings.shop == BotSettings::Shop::WhenAffordable || Shown(shop) ||
           shop->currencyManager->CurrencyCount() >= _settings.saveUp;
}

// At the start window, before the first touch: the shop's own buttons, as a player presses them.
// True while the bot is busy there.
bool AutoplayBot::Shopping(double now) {
    auto* shop = Find(_shopWindow);
    if (Shown(shop)) {
        const bool drawing = shop->slotsController && shop->slotsController->IsDrawing();
        if (shop->IsWaitingForLoad() || shop->IsPurchaseRunning() || drawing || now < _clickAt) return true;
        if (WantsSkin() && shop->buyButton && shop->buyButton->IsInteractable()) {
            Click(*shop->buyButton);
            ++_skinsBought;
        } else if (shop->closeButton) {
            Click(*shop->closeButton);
            _shopDone = true;
        }
        _clickAt = now + 0.3;
        return true;
    }
    if (_shopDone || !WantsSkin()) return false;
    auto* start = Find(_startWindow);
    if (!Shown(start) || !start->shopButton || !Shown(start->shopButton.Get())) return false;
    if (now >= _clickAt) {
        Lift();
        Click(*start->shopButton);
        _clickAt = now + 0.3;
    }
    return true;
}

template <class T>
T* AutoplayBot::Find(Engine::Ref<T>& slot) {
    if (!slot) slot = _runtime.FindObjectOfType<T>(true);
    return slot.Get();
}

glm::vec2 AutoplayBot::JoystickCentre() {
    auto* player = Find(_player);
    return player && player->joystick ? CentreOf(*player->joystick) : glm::vec2(0.0f);
}

// The road as it stands at the start of an attempt: every hair's shaving volume and every obstacle's
// hit volume, in road order, each with the bot's judgement of it drawn once, in that order.
void AutoplayBot::ReadRoad() {
    _road.clear();
    _passed = 0;
    _lifted = false;
    Find(_player);
    _tool = nullptr;
    _toolRadius = 0.0f;
    for (auto* sphere : _runtime.FindObjectsOfType<Engine::SphereCollider>()) {
        if (!sphere->CompareTag("Player")) continue;
        _tool = sphere;
        _toolRadius = sphere->ComputeWorldShape().radius;
        break;
    }
    auto add = [&](bool obstacle, Engine::Component* volume) {
        auto* collider = volume ? volume->GetComponent<Engine::Collider>() : nullptr;
        if (!collider) return;
        const Engine::Physics::Aabb box = collider->ComputeWorldShape().Bounds();
        RoadObject o;
        o.obstacle = obstacle;
        o.min = box.min;
        o.max = box.max;
        o.volume = collider;
        _road.push_back(o);
    };
    for (auto* hair : _runtime.FindObjectsOfType<Game::Player::HairController>()) add(false, hair->hairTrigger.Get());
    for (auto* obstacle : _runtime.FindObjectsOfType<Game::Player::ObstacleController>()) add(true, obstacle->trigger.Get());
    std::stable_sort(_road.begin(), _road.end(), [](const RoadObject& a, const RoadObject& b) { return a.min.z < b.min.z; });
    if (_settings.skill >= 1.0f) return;
    for (RoadObject& o : _road) {
        if (_random.Value() < _settings.skill) continue;
        if (!o.obstacle) {
            o.mistake = Mistake::PassOver;
        } else {
            // At the shipped speeds the tool takes about 0.07 s to rise clear of an obstacle from the skin
            // and 0.08 s to come down onto one from the top: most of these mistakes cost a hit.
            o.mistake = _random.Value() < 0.5f ? Mistake::LateRelease : Mistake::EarlyHold;
            o.mistakeSeconds = o.mistake == Mistake::LateRelease ? _random.Range(0.0f, 0.05f) : _random.Range(0.1f, 0.3f);
        }
    }
}

// One frame of the tool's movement, as the player controller runs it.
AutoplayBot::ToolState AutoplayBot::NextFrame(const ToolState& s, bool held, float dt) const {
    const PlayerMoveController& p = *_player;
    ToolState n = s;
    const float step = p.verticalChangeSpeed * dt;
    if (held && s.vertical <= p.minVertical) {
        const float v = s.vertical + step;
        n.vertical = p.maxVertical <= v && v <= p.minVertical ? v : p.minVertical;
    } else if (!held && s.vertical >= p.maxVertical) {
        const float v = s.vertical - step;
        n.vertical = p.maxVertical <= v && v <= p.minVertical ? v : p.maxVertical;
    }
    const Data::RoadConfig* road = Data::DataManager::Instance() ? Data::DataManager::Instance()->GetRoadConfig() : nullptr;
    if (held)
        n.speed = road ? road->GetMainForwardSpeed() : s.speed;
    else
        n.speed = std::max(0.0f, s.speed - p.dampingSpeed * dt);
    // The vertical child's x axis points down from the road; the road runs along world z.
    const glm::vec3 down = p.GetTransform().GetRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    n.centre += down * (n.vertical - s.vertical) + glm::vec3(0.0f, 0.0f, n.speed * dt);
    return n;
}

// Whether an obstacle is in the bot's mind at this point: a late release sees it only when it is
// nearly there, an early hold forgets it while the tool is still over it.
bool AutoplayBot::Counts(const RoadObject& o, float toolZ, float speed) const {
    if (!o.volume || !o.volume->IsEnabled() || o.takenOn) return false;
    const float reach = _toolRadius + kClearance;
    switch (o.mistake) {
        case Mistake::LateRelease: return toolZ >= o.min.z - reach - speed * o.mistakeSeconds;
        case Mistake::EarlyHold: return toolZ < o.max.z + reach - speed * o.mistakeSeconds;
        default: return true;
    }
}

// Does the tool touch an obstacle the bot has in mind if it is held for `holdFrames` more frames and
// let go after them, or held until it is down on the skin (`holdFrames` -1)? Letting go at once is
// always at least as safe as one more frame.
int AutoplayBot::FirstHit(const ToolState& now, int holdFrames, float dt) const {
    const float reach = _toolRadius + kClearance;
    ToolState s = NextFrame(now, true, dt);
    int held = 1;
    for (int frame = 0; frame < kMaxPlanFrames; ++frame) {
        for (std::size_t i = _passed; i < _road.size(); ++i) {
            const RoadObject& o = _road[i];
            if (o.min.z - reach > s.centre.z) break;
            if (!o.obstacle || o.max.z + reach < s.centre.z || !Counts(o, now.centre.z, now.speed)) continue;
            if (DistanceToBox(s.centre, o.min, o.max) <= reach) return static_cast<int>(i);
        }
        if (holdFrames < 0 || held < holdFrames) {
            if (holdFrames < 0 && s.vertical >= _player->minVertical) return -1;
            s = NextFrame(s, true, dt);
            ++held;
        } else {
            if (s.vertical <= _player->maxVertical || s.speed <= 0.0f) return -1;
            s = NextFrame(s, false, dt);
        }
    }
    return -1;
}

bool AutoplayBot::Slow(const ToolState& now) const {
    const Data::RoadConfig* road = Data::DataManager::Instance() ? Data::DataManager::Instance()->GetRoadConfig() : nullptr;
    return road && now.speed < 0.5f * road->GetMainForwardSpeed();
}

// A hair not yet shaved whose shaving volume the tool is over or about to be.
bool AutoplayBot::HairUnder(const ToolState& now) const {
    const float reach = _toolRadius;
    for (std::size_t i = _passed; i < _road.size(); ++i) {
        const RoadObject& o = _road[i];
        if (o.min.z - reach - now.speed * 0.05f > now.centre.z) break;
        if (!o.obstacle && o.mistake == Mistake::None && o.max.z + reach >= now.centre.z && o.volume &&
            o.volume->IsEnabled())
            return true;
    }
    return false;
}

AutoplayBot::ToolState AutoplayBot::ToolNow() const {
    ToolState now;
    now.centre = _tool->GetTransform().GetPosition();
    now.vertical = _player->playerVerticalTransform ? _player->playerVerticalTransform->GetLocalPosition().x : 0.0f;
    now.speed = _player->GetCurrentForwardSpeed();
    return now;
}

float AutoplayBot::FrameSeconds() const {
    return _runtime.GetTime().DeltaTime() > 0.0f ? _runtime.GetTime().DeltaTime() : 1.0f / 60.0f;
}

AutoplayBot::ToolState AutoplayBot::Predict(ToolState s, double now, int frames, float dt) const {
    bool held = _down;
    std::size_t next = 0;
    for (int k = 0; k < frames; ++k) {
        const double at = now + k * static_cast<double>(dt);
        for (; next < _touches.size() && _touches[next].first <= at; ++next) held = _touches[next].second;
        s = NextFrame(s, held, dt);
    }
    return s;
}

// Down until an obstacle needs the tool up, let go as late as it can still rise clear, and down again
// once it can come down to the skin without touching one. A misjudged hair is passed over with the
// tool up; a misjudged obstacle is met with the tool down, whatever the hairs around it want.
bool AutoplayBot::WantsHeld() {
    if (!_player || !_tool) return true;
    const ToolState now = ToolNow();
    const float dt = FrameSeconds();
    if (Hits(now, false, dt)) {
        _lifted = true;
        return false;
    }
    if (_lifted) {
        // Still over obstacles: a short touch keeps the slowing tool going, or dips it onto a hair that
        // stands too close to an obstacle for the tool to come all the way down.
        if (Hits(now, true, dt)) return Slow(now) || HairUnder(now);
        _lifted = false;
    }
    return JudgedHold(now);
}

bool AutoplayBot::JudgedHold(const ToolState& now) {
    const float reach = _toolRadius + kClearance;
    // A hair is passed over from a little before it, a misjudged obstacle met with the tool on the skin.
    const float lead = now.speed * 0.4f;
    while (_passed < _road.size() && _road[_passed].max.z + 2.0f * reach < now.centre.z) ++_passed;
    bool passOver = false;
    for (std::size_t i = _passed; i < _road.size(); ++i) {
        const RoadObject& o = _road[i];
        if (o.min.z - reach - lead > now.centre.z) break;
        if (o.max.z + reach < now.centre.z || o.mistake == Mistake::None) continue;
        if (o.obstacle && o.volume && o.volume->IsEnabled()) return true;
        passOver = passOver || !o.obstacle;
    }
    return !passOver;
}

// A person's hand: every decision is taken for the tool as it will stand when the touch lands (the
// touches on their way included), between the earliest and the latest the hand may come. A release
// is made for the latest, a hold only when neither the earliest nor the latest meets an obstacle.
// While the tool is up over obstacles and slow it is tapped on where a short touch stays clear, and
// once it has all but stopped it is put down onto the obstacle in front: a hit, not a wait.
void AutoplayBot::PlanAsAPerson(double now) {
    LandDue(now);
    if (!_player || !_tool) {
        if (!PlannedHold()) Queue(now, true, DrawDelay());
        return;
    }
    const float dt = FrameSeconds();
    const ToolState current = ToolNow();
    const auto frames = [&](double seconds) { return static_cast<int>(std::ceil(seconds / dt - 1e-6)); };
    const ToolState early = Predict(current, now, frames(EarliestDelay()), dt);
    const ToolState late = Predict(current, now, frames(LatestDelay()), dt);
    const bool planned = PlannedHold();
    if (planned && Hits(late, false, dt)) {
        _lifted = true;
        Queue(now, false, DrawDelay());
        return;
    }
    if (_lifted && !planned) {
        if (Hits(early, true, dt) || Hits(late, true, dt)) {
            if (!_touches.empty()) return;  // one decision in flight at a time while up
            const double hold = _choices.Range(0.04f, 0.07f);
            const int holdFrames = frames(hold);
            if (Slow(late) && FirstHit(early, holdFrames, dt) < 0 && FirstHit(late, holdFrames, dt) < 0) {
                Queue(now, true, DrawDelay(), hold);
                return;
            }
            const Data::RoadConfig* road =
                Data::DataManager::Instance() ? Data::DataManager::Instance()->GetRoadConfig() : nullptr;
            if (road && late.speed > kStoppedShare * road->GetMainForwardSpeed()) return;
            // Nearly stopped: down onto what is in front, which then no longer holds the tool up.
            for (int guard = 0; guard < 8; ++guard) {
                const int hit = FirstHit(late, -1, dt);
                if (hit < 0) break;
                _road[static_cast<std::size_t>(hit)].takenOn = true;
            }
        }
        _lifted = false;
    }
    // A hair passed over with the tool up stays ahead of a tool that has stopped: past that the pass is
    // given up, or the tool would wait there for ever.
    const Data::RoadConfig* road = Data::DataManager::Instance() ? Data::DataManager::Instance()->GetRoadConfig() : nullptr;
    const bool stopped = road && late.speed <= kStoppedShare * road->GetMainForwardSpeed();
    const bool want = JudgedHold(late) || stopped;
    if (want != planned) Queue(now, want, DrawDelay());
}

void AutoplayBot::BeforeFrame() {
    if (!_attached) Attach();
    if (!_attached || Finished()) return;
    const double now = _runtime.GetTime().RealTime();
    if (AdvertShowing()) {
        CloseAdvert(now);
        return;
    }
    auto* loadingWindow = Find(_loadingWindow);
    if (Shown(loadingWindow)) return;  // nothing to touch while a level loads

    if (auto* lose = Find(_loseWindow); Shown(lose) && lose->continueButton) {
        if (now >= _clickAt && Shown(lose->continueButton.Get())) {
            Click(*lose->continueButton);
            _clickAt = now + 0.5;
        }
        return;
    }
    if (auto* reward = Find(_reward); reward && reward->missButton) {
        const bool claimShown = reward->claimButton && Shown(reward->claimButton.Get());
        if (claimShown && !_offerSeen) {
            _offerSeen = true;
            _claim = _settings.adChance > 0.0f && _choices.Value() < _settings.adChance;
        }
        // The window takes touches once it has faded in.
        if (_claim && claimShown && _claimedAt < 0.0 && reward->claimButton->IsInteractable()) {
            Click(*reward->claimButton);
            _claimedAt = now;
            return;
        }
        if (Shown(reward->missButton.Get())) {
            // A claim whose advert never came up is given up after a while.
            if (now >= _clickAt && (_claimedAt < 0.0 || now >= _claimedAt + 3.0)) {
                Click(*reward->missButton);
                _clickAt = now + 0.5;
            }
            return;
        }
    }

    auto* player = Find(_player);
    if (!player) return;
    switch (player->GetMoveState()) {
        case PathMoveState::Stop:
            if (_phase == Phase::Ended) {
                Lift();
                return;
            }
            if (Shopping(now)) return;
            // The first touch on the play area starts the game (or the tutorial).
            if (_down) {
                Lift();
            } else if (now >= _clickAt) {
                Press(JoystickCentre());
                _clickAt = now + 0.3;
            }
            return;
        case PathMoveState::MainState:
            if (Human())
                PlanAsAPerson(now);
            else
                Hold(WantsHeld(), now);
            return;
        case PathMoveState::FinishState: {
            auto* race = Find(_raceWindow);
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
    _touches.clear();
    _offerSeen = _claim = _shopDone = false;
    _claimedAt = -1.0;
    if (GameManager* game = GameManager::Instance()) _current.level = game->GetCurrentLevel();
    auto* currency = _runtime.FindObjectOfType<Managers::CurrencySystem::CurrencyManager>();
    _coinsAtStart = currency ? currency->CurrencyCount() : 0;
    ReadRoad();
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
