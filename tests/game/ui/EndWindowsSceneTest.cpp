/*
 * Loads the shipped game scene with its victory and defeat windows into a headless runtime and
 * checks how they look and behave there: hidden at the start, laid out inside the canvas, open to
 * a real pointer, clear of the run's scores, and the source of the flying coins. A test makes its
 * own SceneWorld, which completes the scene data, starts a runtime on a private folder and keeps
 * pointers to the game manager and both windows. Those pointers are null until Start() has run.
 * From there manager calls, taps and stretches of 0.02 s frames carry the game to the state under
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/ui/AdditionalRewardController.hpp"
#include "game/ui/CoinFlight.hpp"
#include "game/ui/LoseWindow.hpp"
#include "game/ui/RouletteController.hpp"
#include "game/ui/VictoryWindowController.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Ads::InterstitialLauncher;
using Ostrel::Managers::GameManager;
using Ostrel::UI::LoseWindow;
using Ostrel::UI::Victory::AdditionalRewardController;
using Ostrel::UI::Victory::VictoryWindowController;

// The shipped game scene with the two end-window parts in its canvas (under the loading screen) and
// the advert launcher among its services, as the scene file wires them.
json GameSceneWithEndWindows() {
    // Parsed afresh on each call, so the edits below change this copy and not the file.
    json scene = json::parse(*Engine::ReadFile(fs::path(TRIMLINE_DATA_DIR) / "scenes" / "Game.json"));
    // Returns a reference into the list, which lets the caller edit the scene in place. Entries
    // without a name, such as includes, read as an empty name and are passed over; a name that is
    // not found throws.
    const auto named = [](json& list, const std::string& name) -> json& {
        for (json& o : list)
            if (o.value("name", "") == name)
                return o;
        throw std::runtime_error("no object " + name);
    };
    json& canvas = named(scene["objects"], "Canvas")["children"];
    // The victory part stands for both windows: when it is already included, neither is inserted.
    const bool wired = std::any_of(canvas.begin(), canvas.end(), [](const json& o) {
        return o.value("include", "") == "scenes/parts/VictoryWindow";
    });
    if (!wired) {
        auto at = std::find_if(canvas.begin(), canvas.end(),
                               [](const json& o) { return o.value("name", "") == "LoadingWindow"; });
        // The insert returns the position of the new entry, which the next insert needs because
        // the old iterator is no longer valid. The order becomes VictoryWindow, LoseWindow,
        // LoadingWindow, so the loading screen stays last of the three. Without an object named
        // LoadingWindow, both parts go to the end.
        at = canvas.insert(at, json{{"include", "scenes/parts/LoseWindow"}});
        canvas.insert(at, json{{"include", "scenes/parts/VictoryWindow"}});
    }
    json& services = named(scene["objects"], "Services")["components"];
    const bool launcher = std::any_of(services.begin(), services.end(), [](const json& c) {
        return c.value("type", "") == "InterstitialLauncher";
    });
    // Added only when absent, so a scene file that already has the launcher does not get a second
    // one.
    if (!launcher)
        services.push_back({{"type", "InterstitialLauncher"}, {"fields", {{"loadingManager", "Services"}}}});
    return scene;
}

// Holds what one test needs. The platform is declared before the runtime that uses it, so it is
// destroyed after it. The raw pointers lead into the loaded scene and are of no use once the
// runtime is gone.
struct SceneWorld {
    fs::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    GameManager* game = nullptr;
    VictoryWindowController* victory = nullptr;
    LoseWindow* lose = nullptr;

    explicit SceneWorld(const std::string& name) {
        // Test name and process id keep the folders of parallel test processes apart; clearing the
        // folder first stops an old save from setting the level or the coins.
        folder = fs::temp_directory_path() / ("trimline-endscene-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    ~SceneWorld() {
        // The runtime goes before its folder, so whatever it writes while closing is removed too.
        runtime.reset();
        fs::remove_all(folder);
    }
    void Start() {
        // These three classes keep static state that outlives a runtime. It is reset before the
        // new one is built, so a test does not start with what an earlier one in the same process
        // left behind.
        Ostrel::Managers::LoadingManager::BeginNewRun();
        InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 3});
        Services::InstallPlatformServices(*runtime);
        // Has to precede the scene load: the scene data names its components by type, for example
        // "InterstitialLauncher", and the registry must know them by then.
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        runtime->AddSceneToBuild(
            "Game", [scene = GameSceneWithEndWindows()](Engine::Runtime& rt, Engine::Scene& s) {
                Engine::SceneLoader::LoadSceneJson(rt, s, scene, "Game.json with the end windows");
            });
        runtime->LoadScene(0);
        // A frame of zero length lets the scene start without moving the clock; the lookups follow
        // it.
        platform.Step(*runtime, 0.0);
        game = GameManager::Instance();
        // Both end windows are hidden at the start, hence the true argument, which finds inactive
        // objects as well.
        victory = runtime->FindObjectOfType<VictoryWindowController>(true);
        lose = runtime->FindObjectOfType<LoseWindow>(true);
    }
    void Run(double seconds) { platform.RunFor(*runtime, seconds, 0.02); }
    // Sends a press and a release to the centre of the object's screen rectangle instead of
    // calling the click handler, so position and hit testing are part of the test. Press and
    // release get a frame each, which moves the game on by 0.04 s.
    void Tap(const Engine::GameObject& object) {
        const glm::vec2 at = object.GetComponent<Engine::RectTransform>()->GetScreenRect().Center();
        platform.PointerDown(at);
        platform.Step(*runtime, 0.02);
        platform.PointerUp(at);
        platform.Step(*runtime, 0.02);
    }
    // The path starts below the canvas, with a slash between levels, as in "LoseWindow/Continue".
    Engine::GameObject& Object(const std::string& path) const {
        return runtime->Find("Canvas", true)->GetTransform().Find(path)->GetGameObject();
    }
    void PlayFirstLoad() {
        runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>()->LoadLevel();
        Run(3.1);
    }
};

TEST(EndWindowsScene, LoadsCleanWithBothWindowsHiddenAndTheCoinsReadAfterTheExchange) {
    SceneWorld w("clean");
    // Capturing starts before Start(), so errors logged while the scene loads are counted.
    Engine::LogCapture log;
    w.Start();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u)
        << (log.Entries().empty() ? "" : log.Entries().front().message);
    ASSERT_NE(w.victory, nullptr);
    ASSERT_NE(w.lose, nullptr);
    EXPECT_FALSE(w.victory->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(w.lose->GetGameObject().IsActiveSelf());
    // The window reads the level's coins when its delay ends. Were the score exchange to come
    // later than that, its coins would be missing from the count.
    EXPECT_GT(w.victory->showDelaySec, Ostrel::Managers::ScoreSystem::ScoreManager::exchangeDelay);
}

TEST(EndWindowsScene, EveryLabelFitsItsBoxOnOneLineInsideTheCanvas) {
    SceneWorld w("layout");
    w.Start();
    const Engine::UiRect canvas = w.runtime->Find("Canvas")->GetComponent<Engine::Canvas>()->GetRect();
    for (const Engine::Component* window :
         {static_cast<Engine::Component*>(w.victory), static_cast<Engine::Component*>(w.lose)}) {
        std::vector<Engine::TextLabel*> labels;
        std::vector<Engine::RectTransform*> rects;
        // Recursive, and so a std::function that can call itself by name. It does not look at
        // active flags, so parts that start hidden are measured as well.
        std::function<void(const Engine::GameObject&)> walk = [&](const Engine::GameObject& o) {
            o.GetComponents(labels);
            o.GetComponents(rects);
            for (const Engine::Transform* child : o.GetTransform().GetChildren())
                walk(child->GetGameObject());
        };
        walk(window->GetGameObject());
        EXPECT_FALSE(labels.empty());
        for (const Engine::RectTransform* r : rects) {
            // Taken in canvas coordinates to match the canvas rectangle; with both opposite
            // corners inside, the whole box is inside.
            const Engine::UiRect box = r->GetCanvasRect();
            EXPECT_TRUE(canvas.Contains(box.min) && canvas.Contains(box.Max())) << r->GetName();
        }
        for (const Engine::TextLabel* label : labels) {
            const Engine::TextLayout& layout = label->GetLayout();
            const Engine::UiRect box =
                label->GetGameObject().GetComponent<Engine::RectTransform>()->GetRect();
            // The line count is checked beside the width because text too long for its box could
            // wrap and still pass the width check alone.
            EXPECT_EQ(layout.Lines().size(), 1u) << label->GetText();
            EXPECT_LE(layout.Bounds().Width(), box.Width()) << label->GetText();
            EXPECT_GE(label->GetFontSize(), 48.0f) << label->GetText();
        }
    }
}

TEST(EndWindowsScene, TheDeclineAndRetryButtonsTakeThePointer) {
    SceneWorld w("buttons");
    w.Start();
    w.PlayFirstLoad();
    w.game->GameWin();
    // The contents appear after showDelaySec, and the decline button stays hidden for a while
    // longer; the extra 2.1 s covers that second wait.
    w.Run(w.victory->showDelaySec + 2.1);
    w.Tap(w.Object("VictoryWindow/Content/AdditionalReward/Miss"));
    EXPECT_FALSE(w.victory->IsActiveWindow());
    EXPECT_EQ(w.game->GetCurrentLevel(), 2);
    EXPECT_TRUE(InterstitialLauncher::IsInterstitialRequired());
    w.Run(1.1);

    w.game->HeroDamage(w.game->GetCurrentHealth());
    EXPECT_TRUE(w.lose->IsActiveWindow());
    // The defeat window is up at once, without the victory's delay, so five frames are enough
    // before the tap.
    w.Run(0.1);
    w.Tap(w.Object("LoseWindow/Continue"));
    EXPECT_FALSE(w.lose->IsActiveWindow());
    EXPECT_EQ(w.game->GetCurrentLevel(), 2);
    EXPECT_TRUE(InterstitialLauncher::IsInterstitialRequired());
}

TEST(EndWindowsScene, ThePickerRunsOverCellsAlongItsWholeWay) {
    SceneWorld w("roulette");
    w.Start();
    // The shipped data switches adverts off; the roulette is laid out for when they are on.
    for (auto& element : w.victory->adsElements)
        element->SetActive(true);
    w.game->GameWin();
    // Credited within the show delay, so these 10 coins are the base of the offer: cells worth 2,
    // 3 and 5 give the 20, 30 and 50 expected below.
    w.runtime->FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>()->AddCurrency(10, false);
    w.Run(w.victory->showDelaySec + 0.05);
    auto* reward = w.runtime->FindObjectOfType<AdditionalRewardController>();
    std::set<int> offers;
    // Samples the offer after each of 200 frames, 4 s in all. The set is compared exactly, so one
    // unexpected reading fails the test.
    for (int i = 0; i < 200; ++i) {
        w.Run(0.02);
        offers.insert(reward->GetRewardCount());
    }
    EXPECT_EQ(offers, (std::set<int>{20, 30, 50}));
}

// What of the in-game window is drawn this frame: the names of its graphics' objects.
std::set<std::string> DrawnInGameParts(const SceneWorld& w) {
    const Engine::Transform& window = w.Object("InGameWindow").GetTransform();
    std::vector<Engine::UiDrawItem> items;
    // The draw list tells what reaches the screen, which an active flag alone would not. It covers
    // the whole UI, so the loop keeps only graphics below the in-game window. Objects that share a
    // name count once in the set.
    Engine::UiSystem::Of(*w.runtime).BuildDrawList(items);
    std::set<std::string> names;
    for (const Engine::UiDrawItem& item : items) {
        const Engine::Transform& at = item.graphic->GetGameObject().GetTransform();
        if (at.IsChildOf(&window))
            names.insert(at.GetGameObject().GetName());
    }
    return names;
}

// The victory and defeat windows stand over the dimmed scene alone: the scores, the progress bar and
// the combo badge of the run are not drawn under them, and come back with the next run.
TEST(EndWindowsScene, TheResultWindowsHideTheRunsScoresAndBarUntilTheNextStart) {
    struct Case {
        const char* name;
        bool win;
    };
    for (const Case c : {Case{"victory", true}, Case{"defeat", false}}) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so the defeat does not start from what the victory left.
        SceneWorld w(std::string("hud-") + c.name);
        w.Start();
        w.PlayFirstLoad();
        w.game->StartGame();
        w.Run(0.5);
        // The player's hairs set the combo as they go: a combo of three is on the badge just now.
        auto* score = w.runtime->FindObjectOfType<Ostrel::Managers::ScoreSystem::ScoreManager>();
        score->SetComboMultiplier(3);
        const std::set<std::string> inPlay = DrawnInGameParts(w);
        for (const char* part : {"Value", "Caption", "Fill", "Number", "Label"})
            EXPECT_TRUE(inPlay.count(part)) << part << " is not drawn in play";

        // Set again as the run ends, so the badge is fresh at that moment and has to be hidden by
        // the result.
        score->SetComboMultiplier(3);
        if (c.win)
            w.game->GameWin();
        else
            w.game->HeroDamage(w.game->GetCurrentHealth());
        // Both cases wait equally long, counted from the victory's delay, though the defeat window
        // needs none.
        w.Run(w.victory->showDelaySec + 0.6);
        EXPECT_TRUE(c.win ? w.victory->IsActiveWindow() : w.lose->IsActiveWindow());
        const std::set<std::string> underResult = DrawnInGameParts(w);
        // One name is allowed to remain, "Damage"; an empty set passes too.
        for (const std::string& part : underResult)
            EXPECT_EQ(part, "Damage") << "drawn under the result window";

        // Loads through the manager instead of a button, so victory and defeat take the same way
        // into the next run.
        w.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>()->LoadLevel();
        w.Run(3.1);
        w.game->StartGame();
        w.Run(0.1);
        EXPECT_TRUE(DrawnInGameParts(w).count("Value")) << "the scores stay hidden in the next run";
    }
}

// Coins credited at a victory fly from the window's coin count to the HUD's counter, and are gone
// once they are there; no credit, no coins.
TEST(EndWindowsScene, CreditedCoinsFlyFromTheVictoryWindowIntoTheCounter) {
    SceneWorld w("coinflight");
    w.Start();
    w.PlayFirstLoad();
    auto* flight = w.runtime->FindObjectOfType<Ostrel::UI::HUD::CoinFlight>();
    ASSERT_NE(flight, nullptr);
    auto* currency = w.runtime->FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>();
    // The coins are the children of the flight object. Their centres are read in canvas
    // coordinates, the same space as the start and end points below.
    const auto coinsInTheAir = [&] {
        std::vector<glm::vec2> at;
        for (const Engine::Transform* child : flight->GetGameObject().GetTransform().GetChildren())
            at.push_back(
                child->GetGameObject().GetComponent<Engine::RectTransform>()->GetCanvasRect().Center());
        return at;
    };
    // A change of zero, up or down, must launch nothing.
    currency->AddCurrency(0, false);
    currency->DecreaseCurrency(0);
    EXPECT_EQ(flight->GetFlyingCount(), 0);

    w.game->GameWin();
    w.Run(0.1);
    currency->AddCurrency(40, false);
    // The number in the air is set by coinCount and not by the 40 coins credited.
    EXPECT_EQ(flight->GetFlyingCount(), flight->coinCount);
    const glm::vec2 from = flight->from->GetCanvasRect().Center(), to = flight->to->GetCanvasRect().Center();
    w.Run(flight->duration * 0.5f);
    const std::vector<glm::vec2> midway = coinsInTheAir();
    ASSERT_EQ(midway.size(), static_cast<std::size_t>(flight->coinCount));
    for (const glm::vec2 at : midway) {
        // No coin may be farther from the counter than the starting point. A coin still waiting
        // for its turn lies exactly that far away, so the extra unit leaves room for rounding.
        EXPECT_LT(glm::distance(at, to), glm::distance(from, to) + 1.0f);
    }
    EXPECT_NE(midway.front(), from) << "the first coin has set off";
    // Coins leave one interval apart, so the last lands about duration + interval * (coinCount -
    // 1) after the credit. This wait alone is longer than that, and half a duration has already
    // passed.
    w.Run(flight->duration + flight->interval * static_cast<float>(flight->coinCount) + 0.1f);
    EXPECT_EQ(flight->GetFlyingCount(), 0);
    // The count alone would not show coin objects left behind under the flight object.
    EXPECT_TRUE(coinsInTheAir().empty());
}

// Every button the end windows offer reads as one that can be pressed: its face is solid, so that a
// see-through face (the look of a locked button) never stands for a live one.
TEST(EndWindowsScene, TheirLiveButtonsHaveSolidFaces) {
    SceneWorld w("solid");
    w.Start();
    // Puts the advert elements in the state in which their buttons are offered to the player.
    for (auto& element : w.victory->adsElements)
        element->SetActive(true);
    for (const Engine::Component* window :
         {static_cast<Engine::Component*>(w.victory), static_cast<Engine::Component*>(w.lose)}) {
        std::vector<Engine::Button*> buttons;
        std::function<void(const Engine::GameObject&)> walk = [&](const Engine::GameObject& o) {
            o.GetComponents(buttons);
            for (const Engine::Transform* child : o.GetTransform().GetChildren())
                walk(child->GetGameObject());
        };
        walk(window->GetGameObject());
        EXPECT_FALSE(buttons.empty());
        for (const Engine::Button* button : buttons) {
            const auto* face = button->GetGameObject().GetComponent<Engine::Image>();
            // An assertion and not an expectation, because the face is dereferenced below.
            ASSERT_NE(face, nullptr) << button->GetName();
            EXPECT_TRUE(button->GetInteractable()) << button->GetName();
            // Reads the image's own alpha. A fade applied by a canvas group above it does not
            // count, so the check works while the windows are hidden.
            EXPECT_GE(face->GetColor().a, 0.9f) << button->GetName();
        }
    }
}

}  // namespace
