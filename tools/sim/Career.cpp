/*
 * Plays a player's career in a headless copy of the game and writes down what happened, attempt by
 * attempt. PlayCareer builds a GameRuntime, lets the autoplay bot press the platform's pointer,
 * and steps frames until a limit is met. During those steps the game's events reach a Recorder,
 * which fills one open row and files it when the next attempt starts; the loop then judges the
 * newest filed row to decide whether to go on. CheckData loads the same scene just to read facts
 * about the data. What refers to the runtime is declared after it, so that it is destroyed first.
 */
#include "tools/sim/Career.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/Subscription.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/economy/SlotsPickerController.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/road/GamePathController.hpp"
#include "services/PlatformServices.hpp"
#include "services/ads/LocalAdNetwork.hpp"

namespace Sim {

namespace {

using Ostrel::Managers::GameManager;
using Ostrel::Managers::CurrencySystem::CurrencyManager;
using Ostrel::Managers::ScoreSystem::ScoreManager;
using Ostrel::Managers::ShopSystem::ShopManager;

// No level, tutorial included, takes this long at the shipped speeds; past it the bot is stuck.
constexpr double kMaxSecondsWithoutStart = 900.0;

// Hands the bot's presses to the headless platform as if a player had made them. It keeps a
// reference, so the platform must outlive it: in PlayCareer the GameRuntime that owns the platform
// is declared earlier and so dies later.
class PlatformPointer final : public Ostrel::Autoplay::PointerSink {
public:
    explicit PlatformPointer(Backends::HeadlessPlatform& platform) : _platform(platform) {}
    void PointerDown(glm::vec2 at) override { _platform.PointerDown(at); }
    void PointerUp(glm::vec2 at) override { _platform.PointerUp(at); }

private:
    Backends::HeadlessPlatform& _platform;
};

// Scrambles 64 bits in steps that can each be undone (an addition, xors with a shifted copy,
// products with odd numbers), modulo 2^64. Two different inputs therefore cannot give the same
// output, which is what keeps the careers of one profile apart in CareerSeed.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A runtime with the game scene of `dataFolder` loaded, as the autoplay command assembles it; each
// career makes its own on its own thread. The run-long flags of the game start afresh, as on a
// new installation.
struct GameRuntime {
    Backends::HeadlessPlatform platform;
    // Built on the platform above and declared after it, so it is destroyed first. Swapping the
    // two members would take the platform away under a runtime that still exists.
    std::unique_ptr<Engine::Runtime> runtime;
    bool ok = false;

    // The order matters: the run's flags are reset before the runtime exists, and the game's types
    // are registered before scenes are added and loaded. `ok` turns true at the very end, so
    // missing scenes or a failed scene build leave an object that can be destroyed but must not be
    // played.
    GameRuntime(const std::filesystem::path& dataFolder, std::uint64_t seed) {
        Ostrel::BeginNewRun();
        Engine::RuntimeOptions ro;
        ro.dataFolder = dataFolder;
        ro.seed = seed;  // no private folder: the career's save lives in memory
        runtime = std::make_unique<Engine::Runtime>(platform, ro);
        // The services get the low 32 bits of the seed as text, while the runtime takes all 64: a
        // seed of 2^32 + 5 reads "seed=5" here.
        Services::InstallPlatformServices(*runtime,
                                          {false, fmt::format("seed={}", static_cast<std::uint32_t>(seed))});
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        if (!Ostrel::AddBuildScenes(*runtime))
            return;
        runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
        ok = !runtime->SceneBuildFailed();
    }
    ~GameRuntime() {
        if (runtime)
            runtime->Quit();
    }
};

// A missing shop, or one without a state yet, counts as no skins, so that a row can still be
// closed.
int SkinsOwned(Engine::Runtime& runtime) {
    auto* shop = runtime.FindObjectOfType<ShopManager>();
    return shop && shop->GetState() ? static_cast<int>(shop->GetState()->PurchasedSkins.size()) : 0;
}

// Every skin the shop can give: the slots of its grid.
int SkinsTotal(const Ostrel::UI::ShopSystem::SlotsPickerController* slots) {
    return slots ? static_cast<int>(slots->slots.size()) : 0;
}

// Follows one career through the game's own events and managers, attempt by attempt. An attempt is
// closed when the next one starts (or the career ends), so that the victory's coins paid after the
// load and the shop visit before the next start belong to it.
class Recorder {
public:
    // The profile's name and the career's index live in the row itself; OnStart carries them over
    // each time it blanks the row.
    Recorder(Engine::Runtime& runtime, const Profile& profile, int career) : _runtime(runtime) {
        _row.profile = profile.name;
        _row.career = career;
    }
    ~Recorder() { _subscriptions.Clear(); }

    // Looks for both sources of events before it listens to either, so a false return leaves no
    // listener behind. Call it after the game scene is loaded and before the first frame is
    // stepped, or the first start goes unrecorded.
    bool Attach() {
        GameManager* game = GameManager::Instance();
        auto* currency = _runtime.FindObjectOfType<CurrencyManager>();
        if (!game || !currency)
            return false;
        _subscriptions.Add(game->StartGameEvent.Listen([this] { OnStart(); }));
        _subscriptions.Add(game->HeroDamageEvent.Listen([this] { OnDamage(); }));
        _subscriptions.Add(game->RaceRoadEndEvent.Listen([this](float bonus) { _row.raceBonus = bonus; }));
        _subscriptions.Add(game->GameWinEvent.Listen([this] { OnEnd(true); }));
        _subscriptions.Add(game->GameOverEvent.Listen([this] { OnEnd(false); }));
        // An attempt stays open after its victory, so coins paid between the end and the next
        // start still count here. Sums of zero or less are left out of the earnings.
        _subscriptions.Add(currency->AddCurrencyEvent.Listen([this, currency](int count, bool) {
            if (_open && count > 0) {
                _row.coinsEarned += count;
                // The claimed extra reward is paid once the next level has loaded, from the sum the
                // victory window left for it.
                if (currency->CurrencyCountAfterLoad() == count)
                    _row.rewardExtra += count;
            }
        }));
        return true;
    }

    // Once a frame: adverts are counted as they come up on the network's screen.
    void AfterFrame() {
        // The cast gives null when no ad service is installed or when it is another kind of
        // network; the frame then counts as showing no advert.
        auto* network =
            dynamic_cast<Services::LocalAdNetwork*>(_runtime.Modules().Find<Services::IAdsService>());
        const bool showing = network && network->GetShowingAd().has_value();
        // Counts the change from hidden to showing, not the frames: an advert that stays up for
        // 300 frames adds one. Adverts shown before the first start reach the career's total but
        // no row.
        if (showing && !_adShowing) {
            ++_adsTotal;
            if (_open)
                ++_row.adsSeen;
        }
        _adShowing = showing;
    }

    // Writes into the row in progress, so the report has to arrive before Close files its copy.
    void HairsOf(const Ostrel::Autoplay::LevelReport& report) {
        _row.hairsShaved = report.hairsShaved;
        _row.hairsMissed = report.hairsMissed;
    }

    // Closes the open attempt (if any) with the coins and skins in hand now.
    void Close() {
        if (!_open)
            return;
        _open = false;
        auto* currency = _runtime.FindObjectOfType<CurrencyManager>();
        _row.coinsTotal = currency ? currency->CurrencyCount() : 0;
        _row.skinsOwned = SkinsOwned(_runtime);
        _row.careerSeconds = _runtime.GetTime().RealTime();
        // Wins are added when the row is filed, not when the victory happens, so the count agrees
        // with the filed rows at the moment the loop compares it with the limits.
        if (_row.won)
            ++_levelsWon;
        _rows.push_back(_row);
    }

    // An attempt that ended is kept (the stall came after it); one that never ended has no result.
    void DropOpen() {
        if (_ended)
            Close();
        else
            _open = false;
    }

    // Not const, because PlayCareer moves the rows out at the end; nothing may be read from them
    // through the recorder after that.
    std::vector<AttemptRecord>& Rows() { return _rows; }
    int LevelsWon() const { return _levelsWon; }
    int AdsTotal() const { return _adsTotal; }
    bool Open() const { return _open; }
    double LastStart() const { return _lastStart; }

private:
    void OnStart() {
        // The previous attempt has to be filed first: the attempt number below is worked out from
        // the last filed row. After level 4, attempt 2, another start of level 4 becomes attempt
        // 3, while a start of level 5 becomes attempt 1.
        Close();
        const int level = GameManager::Instance() ? GameManager::Instance()->GetCurrentLevel() : 0;
        const int attempt = !_rows.empty() && _rows.back().level == level ? _rows.back().attempt + 1 : 1;
        const AttemptRecord blank{};
        const std::string profile = _row.profile;
        const int career = _row.career;
        _row = blank;
        _row.profile = profile;
        _row.career = career;
        _row.level = level;
        _row.attempt = attempt;
        _row.defeatSector = -1;
        _ended = false;
        _open = true;
        _startedAt = _lastStart = _runtime.GetTime().RealTime();
        _sectorEnds.clear();
        // Turns sector lengths into the distances at which the sectors end: lengths 30, 20 and 50
        // give 30, 50 and 100. Without a path the list stays empty, the sector count is 0 and
        // OnDamage records nothing.
        if (auto* path = _runtime.FindObjectOfType<Ostrel::Road::GamePathController>()) {
            float end = 0.0f;
            for (const auto& sector : path->GetRoadSectors())
                _sectorEnds.push_back(end += sector.SectorLenght);
        }
        _row.sectorCount = static_cast<int>(_sectorEnds.size());
        _lastHitSector = -1;
    }

    // Where on the main road the tool was when it hit an obstacle: the last such hit ends a defeat.
    void OnDamage() {
        auto* player = _runtime.FindObjectOfType<Ostrel::Game::Player::PlayerMoveController>();
        if (!player || _sectorEnds.empty())
            return;
        const float at = player->GetDistanceTravelled();
        // Finds the first sector that ends beyond the tool. With ends 30, 50 and 100, a hit at 10
        // is sector 0 and a hit at exactly 30 is sector 1; a hit at 120 lies past all ends and is
        // held to the last sector, 2.
        const auto it = std::upper_bound(_sectorEnds.begin(), _sectorEnds.end(), at);
        _lastHitSector = static_cast<int>(std::min<std::ptrdiff_t>(
            it - _sectorEnds.begin(), static_cast<std::ptrdiff_t>(_sectorEnds.size()) - 1));
    }

    void OnEnd(bool won) {
        // The first result stands: another end event before the next start is ignored. The attempt
        // stays open, and just its result and its duration are fixed here.
        if (!_open || _ended)
            return;
        _ended = true;
        _row.won = won;
        _row.seconds = _runtime.GetTime().RealTime() - _startedAt;
        if (won) {
            auto* score = _runtime.FindObjectOfType<ScoreManager>();
            _row.gateMultiplier = score ? score->GetCombo() : 0;
        } else {
            // Stays -1 when the defeat came without a recorded hit. The race bonus is cleared
            // below because its event may have filled it earlier in the same attempt.
            _row.defeatSector = _lastHitSector;
            _row.gateMultiplier = 0;
            _row.raceBonus = 0.0;
        }
    }

    Engine::Runtime& _runtime;
    AttemptRecord _row;
    std::vector<AttemptRecord> _rows;
    std::vector<float> _sectorEnds;
    int _lastHitSector = -1;
    // `_open` says that a row is being filled, `_ended` that its result is known. Between a
    // victory and the next start both are true; DropOpen uses the difference to choose between
    // filing the row and discarding it.
    bool _open = false;
    bool _ended = false;
    bool _adShowing = false;
    int _adsTotal = 0;
    int _levelsWon = 0;
    double _startedAt = 0.0;
    double _lastStart = 0.0;
    Engine::Subscriptions _subscriptions;
};

}  // namespace

// For one run and one profile, different career indices give different seeds, since Mix is
// one-to-one and so is an xor with a fixed value. No thread or order of play enters the sum, so a
// shard gets the same seeds as a full run.
std::uint64_t CareerSeed(std::uint64_t seed, const std::string& profile, int career) {
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a of the name
    // The cast keeps bytes above 127 from being sign-extended, which would make the hash depend on
    // whether the platform's char is signed.
    for (const char c : profile)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return Mix(Mix(seed) ^ h ^ Mix(static_cast<std::uint64_t>(career) + 1));
}

// The runtime lasts for this call alone, and `facts` is written only on success. A scene without a
// skin grid is no error: it reports 0 skins in total.
bool CheckData(const std::filesystem::path& dataFolder, DataFacts& facts, std::string& error) {
    GameRuntime game(dataFolder, 1);
    if (!game.ok) {
        error = fmt::format("the data folder {} cannot be played (the game's error is above)",
                            dataFolder.string());
        return false;
    }
    Engine::Runtime& runtime = *game.runtime;
    auto* data = Ostrel::Data::DataManager::Instance();
    auto* shop = runtime.FindObjectOfType<ShopManager>();
    auto* slots = runtime.FindObjectOfType<Ostrel::UI::ShopSystem::SlotsPickerController>(true);
    if (!data || !data->levelsContainer.Get() || !shop) {
        error =
            fmt::format("the data folder {} has no levels or no shop in its game scene", dataFolder.string());
        return false;
    }
    facts.levelsInData = static_cast<int>(data->levelsContainer->LevelData().size());
    facts.skinPrice = shop->SkinCost();
    facts.skinsTotal = SkinsTotal(slots);
    return true;
}

CareerResult PlayCareer(const Profile& profile, int career, std::uint64_t seed,
                        const CareerSettings& settings, std::atomic<long>* plays) {
    CareerResult result;
    const std::uint64_t careerSeed = CareerSeed(seed, profile.name, career);
    result.career.profile = profile.name;
    result.career.career = career;
    result.career.seed = careerSeed;

    GameRuntime game(settings.dataFolder, careerSeed);
    if (!game.ok) {
        // A game that did not load is reported as a stuck career with no attempts.
        result.stuck = true;
        return result;
    }
    Engine::Runtime& runtime = *game.runtime;
    DataFacts facts;
    {
        auto* data = Ostrel::Data::DataManager::Instance();
        auto* slots = runtime.FindObjectOfType<Ostrel::UI::ShopSystem::SlotsPickerController>(true);
        facts.levelsInData = data && data->levelsContainer.Get()
                                 ? static_cast<int>(data->levelsContainer->LevelData().size())
                                 : 0;
        facts.skinsTotal = SkinsTotal(slots);
    }

    PlatformPointer pointer(game.platform);
    Ostrel::Autoplay::BotSettings bot;
    bot.seed = careerSeed;
    bot.skill = profile.skill;
    bot.tapsPerSecond = profile.tapsPerSecond;
    bot.reactionSeconds = profile.reactionSeconds;
    bot.reactionSpreadSeconds = profile.reactionSpreadSeconds;
    bot.adChance = profile.adChance;
    bot.shop = profile.shop;
    bot.saveUp = profile.saveUp;
    // Over a billion levels, more than a career can reach, so the loop below decides when to stop
    // and not the bot.
    bot.levels = 1 << 30;
    Ostrel::Autoplay::AutoplayBot player(runtime, pointer, bot);
    Recorder recorder(runtime, profile, career);
    recorder.Attach();
    // Held by name until the function returns. Being declared after the recorder and the runtime,
    // it is released before either of them.
    const std::shared_ptr<void> attached = settings.attach ? settings.attach(runtime) : nullptr;
    player.onLevelEnd = [&](const Ostrel::Autoplay::LevelReport& r) { recorder.HairsOf(r); };

    // With the default of 60 levels and no explicit limit, a career ends at 600 attempts.
    const int maxAttempts = settings.maxAttempts > 0 ? settings.maxAttempts : 10 * settings.maxLevels;
    std::size_t counted = 0;
    while (!runtime.IsQuitting()) {
        // The bot acts before the step so that the frame sees its presses; adverts are looked at
        // after the step, when the frame has settled what is on screen.
        player.BeforeFrame();
        game.platform.Step(runtime, settings.frameSeconds);
        recorder.AfterFrame();
        std::vector<AttemptRecord>& rows = recorder.Rows();
        // Rows grow when a new attempt starts, so by the time the limits are checked that next
        // attempt is already open. Leaving the loop here abandons it without filing it.
        if (rows.size() != counted) {
            if (plays)
                plays->fetch_add(static_cast<long>(rows.size() - counted), std::memory_order_relaxed);
            counted = rows.size();
            const AttemptRecord& last = rows.back();
            // Recorded once, at the first filed attempt that has the full set; a negative level
            // means that has not happened yet.
            if (result.career.allSkinsLevel < 0 && facts.skinsTotal > 0 &&
                last.skinsOwned >= facts.skinsTotal) {
                result.career.allSkinsLevel = recorder.LevelsWon();
                result.career.allSkinsSeconds = last.careerSeconds;
            }
            // With no skins to collect the first half holds from the start, and the number of
            // levels won decides alone.
            const bool everything =
                last.skinsOwned >= facts.skinsTotal && recorder.LevelsWon() >= facts.levelsInData;
            // A win on the last permitted try does not count as giving up, and a limit of 0
            // switches the rule off.
            const bool givenUp =
                !last.won && settings.maxTriesPerLevel > 0 && last.attempt >= settings.maxTriesPerLevel;
            if (recorder.LevelsWon() >= settings.maxLevels || everything || givenUp ||
                static_cast<int>(rows.size()) >= maxAttempts)
                break;
        }
        // Measured from the latest start, so a long career that keeps starting attempts does not
        // trip it. Before the first start the reference is 0, which also catches a game that never
        // begins.
        if (runtime.GetTime().RealTime() - recorder.LastStart() > kMaxSecondsWithoutStart) {
            Engine::Log::Error(
                "SIM: profile {} career {}: no attempt started for {} s at level {}; the career ends there",
                profile.name, career, kMaxSecondsWithoutStart,
                GameManager::Instance() ? GameManager::Instance()->GetCurrentLevel() : 0);
            result.stuck = true;
            // The attempt that never ended is no defeat (it has no sector to lose in) and is left out:
            // written as one, it made the results unreadable by the report.
            recorder.DropOpen();
            break;
        }
    }
    result.attempts = std::move(recorder.Rows());
    CareerRecord& c = result.career;
    c.attempts = static_cast<int>(result.attempts.size());
    // Counted again from the filed rows, so the career's record agrees with the attempts returned
    // beside it.
    c.levelsWon = 0;
    for (const auto& a : result.attempts)
        c.levelsWon += a.won ? 1 : 0;
    if (!result.attempts.empty()) {
        c.coinsEnd = result.attempts.back().coinsTotal;
        c.skinsOwned = result.attempts.back().skinsOwned;
        c.seconds = result.attempts.back().careerSeconds;
    }
    // Taken from the recorder and not summed over the rows: it also holds adverts seen outside an
    // attempt or during one that was not filed.
    c.adsSeen = recorder.AdsTotal();
    return result;
}

}  // namespace Sim
