/*
 * Builds the victory and defeat windows in code on top of the flow services and tests their
 * timing, their payouts and the ways out of them. A win opens the victory window; coins credited
 * before its delay ends become the level's count, and the roulette multiplies that count by the
 * cell its picker touches in the physics step. Claim, decline and retry each end in a level load,
 * and the tests follow the level, the balance and the interstitial request through it. EndWorld's
 * settings have to be made before Start(), which builds the scene from them. Time moves only
 * through Step and Run, in frames of 0.02 s here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../flow/FlowTestSupport.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/foundation/GameKeys.hpp"
#include "game/ui/AdditionalRewardController.hpp"
#include "game/ui/LoseWindow.hpp"
#include "game/ui/RouletteController.hpp"
#include "game/ui/RouletteMultiplierController.hpp"
#include "game/ui/VictoryWindowController.hpp"
#include "services/PlatformServices.hpp"

namespace {

using namespace Ostrel;
using Ads::InterstitialLauncher;
using UI::Victory::AdditionalRewardController;
using UI::Victory::VictoryWindowController;
using UI::Victory::AdditionalReward::RouletteController;
using UI::Victory::AdditionalReward::RouletteMultiplierController;

// Counted from the victory; 30 frames of kStep.
constexpr float kShowDelay = 0.6f;
// Counted from the moment the contents appear, so the decline button shows up about 2.6 s after
// the victory.
constexpr float kMissDelay = 2.0f;
constexpr double kStep = 0.02;  // one physics step per frame

// The flow services with the two end windows and the advert launcher, built in code. The roulette's
// cells lie side by side along x, 100 wide, centred on -200, -100, 0, 100 and 200, with the
// multipliers 1 to 5; the picker starts on the middle one.
struct EndWorld : FlowTest::FlowWorld {
    // Read while the scene is built, like pickerSpeed, so a change after Start() has no effect.
    bool adsEnabled = true;
    // At zero the picker stays where PlacePicker puts it, which makes the offer predictable.
    float pickerSpeed = 0.0f;

    // This and the pointers below are filled in by BuildEndWindows() and lead into the scene,
    // which the runtime owns.
    VictoryWindowController* victory = nullptr;
    AdditionalRewardController* reward = nullptr;
    RouletteController* roulette = nullptr;
    UI::LoseWindow* lose = nullptr;
    Managers::CurrencySystem::CurrencyManager* currency = nullptr;
    Engine::Button* claim = nullptr;
    Engine::Button* miss = nullptr;
    Engine::Button* retry = nullptr;
    Engine::Text* coins = nullptr;
    Engine::Text* offer = nullptr;
    Engine::CanvasGroup* contents = nullptr;
    Engine::GameObject* picker = nullptr;
    Engine::GameObject* strip = nullptr;

    explicit EndWorld(const std::string& name) : FlowWorld("end-" + name) {}

    void Start() {
        // Static state survives from one runtime to the next within a process; resetting it here
        // gives each world a fresh launch.
        Managers::LoadingManager::BeginNewRun();
        InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 1});
        Services::InstallPlatformServices(*runtime);
        RegisterGameTypes(runtime->GetRegistry());
        runtime->AddSceneToBuild("Game", [this](Engine::Runtime& rt, Engine::Scene&) {
            // The order matters: the end windows are attached to the "Services" and "Canvas"
            // objects, which are looked up by name and so must exist by then.
            Build(rt);
            BuildEndWindows(rt);
        });
        runtime->LoadScene(0);
        // Written before the first frame, so the value is in place when that frame runs.
        runtime->GetPreferences().SetInt(Data::GameKeys::FIRST_LOAD, 0);
        Step(0.0);
    }

    void BuildEndWindows(Engine::Runtime& rt) {
        Engine::GameObject& services = *rt.Find("Services", true);
        // Each world gets its own data object, so a test can choose health and adverts without
        // touching the data files.
        auto common = std::make_shared<Data::CommonData>();
        common->heroHealth = heroHealth;
        common->isAdsEnabled = adsEnabled;
        services.GetComponent<Data::DataManager>()->commonData =
            Engine::Asset<Data::CommonData>(common, "test/common");
        currency = services.GetComponent<Managers::CurrencySystem::CurrencyManager>();
        currency->loadingManager = loading;
        currency->gameManager = game;
        services.AddComponent<InterstitialLauncher>().loadingManager = loading;

        Engine::Transform& canvas = rt.Find("Canvas", true)->GetTransform();
        auto& window = rt.CreateObject("VictoryWindow", &canvas);
        auto& content = rt.CreateObject("Content", &window.GetTransform());
        contents = &content.AddComponent<Engine::CanvasGroup>();
        coins = &rt.CreateObject("Coins", &content.GetTransform()).AddComponent<Engine::Text>();
        auto& block = rt.CreateObject("AdditionalReward", &content.GetTransform());
        strip = &rt.CreateObject("Roulette", &block.GetTransform());
        for (int m = 1; m <= 5; ++m) {
            auto& cell = rt.CreateObject("Cell", &strip->GetTransform());
            // Multiplier 1 lands at x -200, 3 at 0 and 5 at 200.
            cell.GetTransform().SetLocalPosition({100.0f * static_cast<float>(m - 3), 0, 0});
            auto& box = cell.AddComponent<Engine::BoxCollider2D>();
            box.SetTrigger(true);
            // As wide as the spacing, so neighbouring cells meet without a gap. As triggers they
            // report the picker's touch and do not push it.
            box.SetSize({100, 100});
            cell.AddComponent<RouletteMultiplierController>().multiplier = m;
        }
        picker = &rt.CreateObject("Picker", &strip->GetTransform());
        // Much narrower than a cell, so at a cell's centre the picker touches that cell alone. It
        // shares the strip as parent with the cells, so its local x can be compared with theirs.
        picker->AddComponent<Engine::BoxCollider2D>().SetSize({10, 10});
        roulette = &strip->AddComponent<RouletteController>();
        roulette->picker = picker;
        roulette->speed = pickerSpeed;
        // The turning points are the centres of the outermost cells, so a moving picker stays on
        // the strip.
        roulette->minPositionX = -200;
        roulette->maxPositionX = 200;
        offer = &rt.CreateObject("Offer", &block.GetTransform()).AddComponent<Engine::Text>();
        claim = &rt.CreateObject("Claim", &block.GetTransform()).AddComponent<Engine::Button>();
        miss = &rt.CreateObject("Miss", &block.GetTransform()).AddComponent<Engine::Button>();

        reward = &block.AddComponent<AdditionalRewardController>();
        reward->rouletteController = roulette;
        reward->claimButton = claim;
        reward->missButton = miss;
        reward->rewardCountText = offer;
        reward->delayMissButton = kMissDelay;

        victory = &window.AddComponent<VictoryWindowController>();
        victory->gameManager = game;
        victory->loadingManager = loading;
        victory->currencyManager = currency;
        victory->additionalReward = reward;
        victory->coinCountText = coins;
        victory->canvasGroup = contents;
        victory->showDelaySec = kShowDelay;
        // The strip and the claim button depend on adverts. The decline button is left out of the
        // list, so it is offered either way.
        victory->adsElements = {strip, &claim->GetGameObject()};
        // Reward block and window point to each other; this half of the link has to wait until the
        // window component exists.
        reward->victoryWindowController = victory;

        auto& loseObject = rt.CreateObject("LoseWindow", &canvas);
        retry = &rt.CreateObject("Continue", &loseObject.GetTransform()).AddComponent<Engine::Button>();
        lose = &loseObject.AddComponent<UI::LoseWindow>();
        lose->loadingManager = loading;
        lose->continueButton = retry;
    }

    void Run(double seconds) { platform.RunFor(*runtime, seconds, kStep); }
    // A victory whose score exchange credits `levelCoins` at once, run until the contents appear.
    void WinWith(int levelCoins) {
        // The victory comes first and the credit follows at once, well inside the delay, so the
        // coins count for this level.
        game->GameWin();
        currency->AddCurrency(levelCoins, false);
        // One frame more than the delay, 0.62 s against 0.6, so rounding cannot leave the contents
        // a frame short.
        Run(kShowDelay + kStep);
    }
    // Moves the picker only; the offer follows at the next physics step.
    void PlacePicker(float x) { picker->GetTransform().SetLocalPosition({x, 0, 0}); }
    float PickerX() const { return picker->GetTransform().GetLocalPosition().x; }
    // Serves as a mark of which level has been built: the tests expect 10 for level 1 and 20 for
    // level 2.
    float RoadLength() const { return road->GetRoadSectors().at(0).SectorLenght; }
    // Also false while the window around the button is closed.
    bool MissShown() const { return miss->GetGameObject().IsActiveInHierarchy(); }
};

TEST(VictoryWindow, ContentsAppearAfterTheDelayWithTheCoinsCreditedBeforeIt) {
    struct Case {
        float creditAt;  // seconds after the victory
        const char* shown;
    };
    // The delay ends at 0.6 s: coins credited at 0.5 s are shown as 40, those at 0.7 s come too
    // late and the text stays 0.
    for (const Case& c : {Case{0.5f, "40"}, Case{0.7f, "0"}}) {
        EndWorld w("contents");
        w.Start();
        w.game->GameWin();
        // The window counts as open from the victory on, although its contents are still
        // transparent and take no input.
        EXPECT_TRUE(w.victory->IsActiveWindow());
        EXPECT_FLOAT_EQ(w.contents->GetAlpha(), 0.0f);
        EXPECT_FALSE(w.contents->IsInteractable());
        w.Run(c.creditAt);
        w.currency->AddCurrency(40, false);
        // For the early credit this is the remaining 0.12 s. For the late one it comes to -0.08,
        // as the delay is already over.
        w.Run(kShowDelay + kStep - c.creditAt);
        EXPECT_EQ(w.coins->GetText(), c.shown) << c.creditAt;
        EXPECT_TRUE(w.contents->IsInteractable());  // at once, while the fade runs
        EXPECT_LT(w.contents->GetAlpha(), 1.0f);
        w.Run(0.5);
        EXPECT_FLOAT_EQ(w.contents->GetAlpha(), 1.0f);
    }
}

TEST(VictoryWindow, DeclineButtonStaysHiddenForItsDelayEachTime) {
    EndWorld w("miss");
    w.Start();
    w.WinWith(10);
    EXPECT_FALSE(w.MissShown());
    // The clock now stands at about 2.52 s, just short of the 2.6 s at which the button is due;
    // the next 0.2 s carries it past.
    w.Run(kMissDelay - 0.1);
    EXPECT_FALSE(w.MissShown());
    w.Run(0.2);
    EXPECT_TRUE(w.MissShown());

    // Hiding it again restarts the wait from then.
    w.reward->HideMissButton();
    w.Run(1.0);
    // Hides it a second time with the first wait half over. The check below comes 2.9 s after the
    // first call, so a first wait that was still running would have shown the button by then.
    w.reward->HideMissButton();
    w.Run(kMissDelay - 0.1);
    EXPECT_FALSE(w.MissShown());
    w.Run(0.2);
    EXPECT_TRUE(w.MissShown());

    // A later victory hides it for the same delay after its contents appear.
    w.miss->OnClick.Invoke();
    w.Run(2.1);  // the next level has loaded
    w.WinWith(10);
    EXPECT_FALSE(w.MissShown());
    w.Run(kMissDelay - 0.1);
    EXPECT_FALSE(w.MissShown());
    w.Run(0.2);
    EXPECT_TRUE(w.MissShown());
}

TEST(Roulette, OffersTheLevelsCoinsTimesTheCellUnderThePicker) {
    struct Case {
        int coins;
        float x;    // where the picker is put
        int offer;  // what the window offers after the next physics step
    };
    // Positions in order on one roulette; off the strip, the last reading stands.
    const std::vector<Case> runs[] = {
        {{40, 0, 120}, {40, 100, 160}, {40, 200, 200}, {40, -100, 80}, {40, -200, 40}, {40, 400, 40}},
        {{0, 200, 0}, {0, -100, 0}},
    };
    for (const auto& run : runs) {
        EndWorld w("offer");
        w.Start();
        // The coins are fixed when the contents appear, so the first case's number holds for the
        // whole run.
        w.WinWith(run.front().coins);
        EXPECT_EQ(w.reward->GetCollectedCount(), run.front().coins);
        for (const Case& c : run) {
            w.PlacePicker(c.x);
            // The touch is found by the physics step, so a moved picker needs one before the offer
            // is read. With 40 coins, x 100 touches cell 4 and gives 160. The strip ends at 250,
            // so x 400 touches nothing and the 40 from cell 1 stays.
            w.Step(kStep);
            EXPECT_EQ(w.reward->GetRewardCount(), c.offer) << c.coins << " coins at x " << c.x;
            EXPECT_EQ(w.offer->GetText(), std::to_string(c.offer));
        }
    }
}

TEST(Roulette, PickerRunsBetweenItsTurningPointsAndReadsEachCellItPasses) {
    EndWorld w("sweep");
    w.pickerSpeed = 500.0f;  // 10 units a step
    w.Start();
    w.game->GameWin();
    w.currency->AddCurrency(10, false);
    w.Step(kStep);
    EXPECT_LT(w.PickerX(), 0.0f);  // it sets out towards smaller x
    // With the step above the picker has gone 310 units: 200 to the left end and 110 back, to
    // about -90. A position near 0 therefore shows that it was put back.
    w.Run(kShowDelay);
    // It ran 300 units during the delay, turning at the left end, and was put back at its start when
    // the offer began, still heading right.
    ASSERT_NEAR(w.PickerX(), 0.0f, 10.0f);
    EXPECT_EQ(w.roulette->GetSide(), 1);
    std::vector<int> offers;
    float lowest = 0.0f, highest = 0.0f;
    // 100 steps of 10 units make 1000: 200 to the right end, 400 to the left end and 400 back.
    // With 10 coins that reads 30 to 50, down to 10 and up to 50 again.
    for (int i = 0; i < 100; ++i) {
        w.Step(kStep);
        lowest = std::min(lowest, w.PickerX());
        highest = std::max(highest, w.PickerX());
        // Only changes are recorded, so the list gives the order of the cells and not the time
        // spent on each.
        if (offers.empty() || offers.back() != w.reward->GetRewardCount())
            offers.push_back(w.reward->GetRewardCount());
    }
    // The tolerance is one step of travel.
    EXPECT_NEAR(lowest, -200.0f, 10.0f);
    EXPECT_NEAR(highest, 200.0f, 10.0f);
    EXPECT_EQ(offers, (std::vector<int>{30, 40, 50, 40, 30, 20, 10, 20, 30, 40, 50}));

    // Paused game time (an advert on screen) holds it still.
    const float x = w.PickerX();
    // At full speed the ten steps below would carry the picker 100 units.
    w.runtime->GetTime().SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i)
        w.Step(kStep);
    EXPECT_FLOAT_EQ(w.PickerX(), x);
    w.runtime->GetTime().SetTimeScale(1.0f);

    // A new offer starts from the start position, keeping the direction it had.
    const int side = w.roulette->GetSide();
    w.roulette->TurnRoulette();
    EXPECT_FLOAT_EQ(w.PickerX(), 0.0f);
    EXPECT_EQ(w.roulette->GetSide(), side);
}

TEST(VictoryWindow, ClaimWithoutRewardedAdvertsDoesNothingAndAWatchedAdvertPaysOnTop) {
    EndWorld w("claim");
    w.Start();
    w.loading->LoadLevel();
    w.Run(2.1);
    w.WinWith(40);
    w.PlacePicker(100);  // x4
    w.Step(kStep);
    int loads = 0;
    // Subscribed after the first load, so only loads caused by the claim are counted.
    w.loading->LoadLevelEvent += [&] { ++loads; };

    // No rewarded advert is available here, so the press must leave the window open, the roulette
    // running and the level as it is.
    w.claim->OnClick.Invoke();
    w.Step(kStep);
    EXPECT_TRUE(w.victory->IsActiveWindow());
    EXPECT_FALSE(w.roulette->IsRouletteStopped());
    EXPECT_EQ(loads, 0);

    // Calls the handler for a finished advert directly, which stands in for watching one.
    w.reward->OnRewardedVideoWatched();
    EXPECT_TRUE(w.roulette->IsRouletteStopped());
    EXPECT_FALSE(w.victory->IsActiveWindow());
    EXPECT_EQ(loads, 1);
    // The reward, 40 times 4, is held apart until the load ends; until then the balance has only
    // the level's own 40. Afterwards it reads 200 and the held amount is back to 0.
    EXPECT_EQ(w.currency->CurrencyCountAfterLoad(), 160);
    EXPECT_EQ(w.currency->CurrencyCount(), 40);
    w.Run(1.1);
    EXPECT_EQ(w.currency->CurrencyCount(), 40 + 160);
    EXPECT_EQ(w.currency->CurrencyCountAfterLoad(), 0);
    EXPECT_FALSE(InterstitialLauncher::IsInterstitialRequired());
}

TEST(EndWindows, DeclineLoadsTheNextLevelAndDefeatTheSameOneEachAskingForAnInterstitial) {
    struct Case {
        const char* what;
        bool win;
        int level;
        float roadLength;
    };
    // Both cases start on level 1, whose road is 10 long; the decline moves on to level 2 with 20,
    // the retry builds level 1 again.
    for (const Case& c : {Case{"decline", true, 2, 20.0f}, Case{"defeat", false, 1, 10.0f}}) {
        EndWorld w("ways-out");
        w.Start();
        w.loading->LoadLevel();
        w.Run(2.1);
        EXPECT_FLOAT_EQ(w.RoadLength(), 10.0f);
        // Drops the clips recorded so far, so the last one checked below was played after this
        // point.
        w.platform.ClearRecords();
        Engine::Button* button = w.retry;
        if (c.win) {
            w.WinWith(0);
            // The decline button is still hidden when WinWith returns; this waits until it is
            // shown.
            w.Run(kMissDelay + kStep);
            button = w.miss;
        } else {
            // Full health in one hit; the defeat window is checked without running a frame.
            w.game->HeroDamage(w.heroHealth);
            EXPECT_TRUE(w.lose->IsActiveWindow()) << c.what;
            EXPECT_FALSE(w.victory->IsActiveWindow()) << c.what;
        }
        // Checked before the click, so that the request found afterwards is the click's doing.
        EXPECT_FALSE(InterstitialLauncher::IsInterstitialRequired());
        // No frame runs between the click and the checks that follow, so level, road, windows and
        // request must all have changed inside the handler.
        button->OnClick.Invoke();
        EXPECT_EQ(w.game->GetCurrentLevel(), c.level) << c.what;
        EXPECT_FLOAT_EQ(w.RoadLength(), c.roadLength) << c.what;  // the level was built at once
        EXPECT_FALSE(w.victory->IsActiveWindow()) << c.what;
        EXPECT_FALSE(w.lose->IsActiveWindow()) << c.what;
        EXPECT_TRUE(InterstitialLauncher::IsInterstitialRequired()) << c.what;
        EXPECT_EQ(w.Clips().back(), "click") << c.what;
        w.Run(1.1);  // the load's end spends the request
        EXPECT_FALSE(InterstitialLauncher::IsInterstitialRequired()) << c.what;
    }
}

TEST(VictoryWindow, AdvertElementsAreOffWhenTheDataSwitchesAdvertsOff) {
    for (bool ads : {true, false}) {
        EndWorld w(ads ? "ads-on" : "ads-off");
        w.adsEnabled = ads;
        w.Start();
        w.WinWith(10);
        EXPECT_EQ(w.strip->IsActiveInHierarchy(), ads);
        EXPECT_EQ(w.claim->GetGameObject().IsActiveInHierarchy(), ads);
        w.Run(kMissDelay + kStep);
        EXPECT_TRUE(w.MissShown()) << ads;  // declining is always possible
    }
}

}  // namespace
