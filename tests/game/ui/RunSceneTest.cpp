/*
 * Plays the shipped game scene on the headless platform and checks what a player would see and
 * touch, from the first load through a race to the next level. RunScene owns a private folder, the
 * platform and the runtime; Start builds them in the order the scene needs and runs past the
 * loading screen, so a save has to be written before it. The tests then drive the scene through
 * taps, direct calls on the game manager and stepped frames. They read the result from the scene's
 * components, from raycasts, or from the draw list, which DrawnBadge reduces to one badge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/GameSetup.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/player/FinalHeadController.hpp"
#include "game/player/FireworksController.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/player/RaceWindow.hpp"
#include "game/ui/InGameWindow.hpp"
#include "game/ui/StartWindowController.hpp"
#include "game/ui/TutorialWindow.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;

namespace {

using Ostrel::Game::Player::PathMoveState;
using Ostrel::Managers::GameManager;

// The shipped game scene, started the way the program starts it.
struct RunScene {
    // Test name plus process id, so tests running side by side don't share a save.
    fs::path folder;
    // Declared before the runtime, which is built on a reference to it and so has to be destroyed
    // first.
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    GameManager* game = nullptr;
    int starts = 0;

    explicit RunScene(const std::string& name) {
        folder = fs::temp_directory_path() / ("trimline-runscene-" + name + "-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left; the folder itself is not
        // created here.
        fs::remove_all(folder);
    }
    ~RunScene() {
        // The runtime closes before the folder goes, so that nothing it writes on closing is left
        // behind.
        runtime.reset();
        fs::remove_all(folder);
    }
    // A save in which the tutorial was passed.
    void TutorialPassedBefore() {
        // The constructor leaves no folder, and an output stream does not create one. The stream
        // is a temporary that closes at the end of its statement, so the save is complete on disk
        // when Start runs.
        fs::create_directories(folder);
        std::ofstream(folder / "SavesJson.json")
            << R"({"States": {"TutorialManager": {"$type": "TutorialState, Trimline", "IsPassed": true}}})";
    }
    void Start() {
        Ostrel::Managers::LoadingManager::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 5});
        Services::InstallPlatformServices(*runtime);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        ASSERT_TRUE(Ostrel::AddBuildScenes(*runtime));
        runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
        // A frame of zero length: the scene comes up without game time passing, and the manager's
        // instance is taken after it.
        platform.Step(*runtime, 0.0);
        game = GameManager::Instance();
        // Counts starts from here on. The handler holds this object's address, so the world must
        // stay in place while the runtime lives.
        game->StartGameEvent += [this] { ++starts; };
        platform.RunFor(*runtime, 3.1, 0.02);  // the first load's screen
    }
    template <class T>
    T* Find() const {
        return runtime->FindObjectOfType<T>(true);
    }
    // The path runs from the canvas through child names, as in "StartWindow/Shop". It must exist,
    // since each lookup is dereferenced at once.
    Engine::GameObject& Object(const std::string& path) const {
        return runtime->Find("Canvas", true)->GetTransform().Find(path)->GetGameObject();
    }
    glm::vec2 CentreOf(const std::string& path) const {
        return Object(path).GetComponent<Engine::RectTransform>()->GetScreenRect().Center();
    }
    // A finger down and up at a window point, a frame each.
    void Tap(glm::vec2 at) {
        // Press and release each get their own frame, so one tap costs 0.04 s of stepped time; the
        // race test counts on that.
        platform.PointerDown(at);
        platform.Step(*runtime, 0.02);
        platform.PointerUp(at);
        platform.Step(*runtime, 0.02);
    }
    // What a touch at the point reaches.
    std::string HitAt(glm::vec2 at) const {
        Engine::GameObject* hit = Engine::UiSystem::Of(*runtime).Raycast(at);
        // A miss gives an empty name, which fails a comparison readably instead of dereferencing
        // null.
        return hit ? hit->GetName() : "";
    }
};

// Points spread over the window, each expected to reach the joystick area through whatever window
// is showing.
const glm::vec2 kScreenPoints[] = {{270, 480}, {60, 900}, {480, 80}, {270, 250}, {100, 500}};

TEST(RunScene, AFreshInstallRunsTheTutorialAndItsFirstTouchStartsTheGame) {
    RunScene s("tutorial");
    // Capturing begins before Start, so errors logged while the scene loads are counted too.
    Engine::LogCapture log;
    s.Start();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u)
        << (log.Entries().empty() ? "" : log.Entries().front().message);
    auto* tutorial = s.Find<Ostrel::UI::Tutorial::TutorialWindow>();
    auto* start = s.Find<Ostrel::UI::StartWindow::StartWindowController>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->IsActiveWindow());
    EXPECT_TRUE(tutorial->holdDownGroup->IsActiveSelf());
    EXPECT_FALSE(start->IsActiveWindow());
    for (glm::vec2 at : kScreenPoints)
        EXPECT_EQ(s.HitAt(at), "Joystick") << at.x << "," << at.y;

    s.Tap({270, 480});
    EXPECT_EQ(s.starts, 1);
    EXPECT_EQ(s.Find<Ostrel::Game::Player::PlayerMoveController>()->GetMoveState(), PathMoveState::MainState);
    EXPECT_TRUE(s.Find<Ostrel::UI::InGameWindow::InGameWindow>()->IsActiveWindow());
    for (glm::vec2 at : kScreenPoints)
        EXPECT_EQ(s.HitAt(at), "Joystick") << at.x << "," << at.y;
}

TEST(RunScene, TheStartWindowWaitsForATouchAnywhereButOnItsButtons) {
    RunScene s("start");
    s.TutorialPassedBefore();
    s.Start();
    auto* start = s.Find<Ostrel::UI::StartWindow::StartWindowController>();
    ASSERT_TRUE(start->IsActiveWindow());
    EXPECT_EQ(start->levelText->GetText(), "1");
    EXPECT_FALSE(s.Find<Ostrel::UI::Tutorial::TutorialWindow>()->IsActiveWindow());
    EXPECT_EQ(s.HitAt(s.CentreOf("StartWindow/Shop")), "Shop");
    EXPECT_EQ(s.HitAt({270, 480}), "Joystick");

    s.Tap({270, 480});
    EXPECT_EQ(s.starts, 1);
    EXPECT_FALSE(start->IsActiveWindow());
    // The same point again, now in a running game: the touch must not raise the start event a
    // second time.
    s.Tap({270, 480});
    EXPECT_EQ(s.starts, 1);
}

TEST(RunScene, TheRaceCountsTapsOnItsButtonAndElsewhereAndTheHeadFadesInAfter) {
    RunScene s("race");
    s.TutorialPassedBefore();
    s.Start();
    s.Tap({270, 480});
    auto* race = s.Find<Ostrel::Game::Race::RaceWindow>();
    auto* head = s.Find<Ostrel::Game::Race::FinalHeadController>();
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->GetAlpha(), 0.0f);
    s.game->RaceRoadStared();
    // The race is begun by hand here, without the slow motion that goes with it, so the test sets
    // the time scale itself.
    s.runtime->GetTime().SetTimeScale(0.2f);
    EXPECT_EQ(s.HitAt(s.CentreOf("RaceWindow/Tap")), "Tap");
    for (int i = 0; i < 3; ++i)
        s.Tap(s.CentreOf("RaceWindow/Tap"));
    // The tolerance tells the cases apart: 0.36 is expected, a lost tap would give about 0.26, and
    // draining by scaled time would take 0.008 instead of 0.04 and give 0.392, which is 0.032 off.
    s.Tap({270, 900});  // above the bar, on the joystick area
    // Four taps of 0.1, less 0.25 per real second over the 8 frames of 0.02 s.
    EXPECT_NEAR(race->GetBonusValue(), 0.4f - 0.04f, 0.026f);
    // A negative start value cannot pass for a reported bonus, so the check below also proves that
    // the event was raised.
    float bonus = -1.0f;
    s.game->RaceRoadEndEvent += [&](float b) { bonus = b; };
    s.runtime->GetTime().SetTimeScale(1.0f);
    s.game->RaceRoadEnd();
    EXPECT_GT(bonus, 0.3f);
    EXPECT_FALSE(race->IsActiveWindow());
    s.platform.RunFor(*s.runtime, 1.0, 0.02);
    EXPECT_FLOAT_EQ(head->GetAlpha(), 1.0f);

    s.game->GameWin();
    s.runtime->FindObjectOfType<Ostrel::Game::Race::FireworksController>(true)->ShowFireworks(0.0f);
    // The next level loads while the fireworks are on. No frame is stepped afterwards, so the load
    // itself must hide the head and show the start window, with the level that GameWin moved on
    // to.
    s.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>()->LoadLevel();
    EXPECT_FLOAT_EQ(head->GetAlpha(), 0.0f);
    auto* start = s.Find<Ostrel::UI::StartWindow::StartWindowController>();
    EXPECT_TRUE(start->IsActiveWindow());
    EXPECT_EQ(start->levelText->GetText(), "2");
}

// What the backend draws of the combo badge in one frame.
struct BadgeDraw {
    bool drawn = false;
    float scale = 0.0f;  // of the drawn rectangle, against the badge's size in the data
    glm::vec4 color{0.0f};
};

// Finds the badge's item by the address of its object. If there is none, the defaults stay: not
// drawn, scale 0.
BadgeDraw DrawnBadge(const RunScene& s, const Engine::GameObject& badge) {
    std::vector<Engine::UiDrawItem> items;
    Engine::UiSystem::Of(*s.runtime).BuildDrawList(items);
    BadgeDraw d;
    for (const Engine::UiDrawItem& item : items) {
        if (&item.graphic->GetGameObject() != &badge)
            continue;
        d.drawn = true;
        // Width on screen over the width in the data times the canvas factor. A badge 100 wide on
        // a canvas at 1.5, drawn 180 wide, gives 180 / 150 = 1.2. Height is not looked at.
        d.scale = item.screenRect.size.x / (item.size.x * item.canvas->GetScaleFactor());
        d.color = item.Color();
    }
    return d;
}

// The badge's "Play" animation as the scene sets it: from the combo change on, the drawn badge follows
// the keys of its "Pop" state frame by frame (a pop past its full size, settling back, fading in), and
// settles on its own size and colour.
TEST(RunScene, TheComboBadgePopsOnTheDrawListAsItsDataSays) {
    RunScene s("combo-badge");
    s.TutorialPassedBefore();
    s.Start();
    s.Find<Ostrel::UI::InGameWindow::InGameWindow>()->ShowWindow();  // the player stays put
    s.platform.RunFor(*s.runtime, 0.5, 0.02);
    Engine::GameObject& badge = s.Object("InGameWindow/ComboBonus");
    // Read before the first pop, so this is the resting colour the badge has to come back to.
    const glm::vec4 gold = badge.GetComponent<Engine::Image>()->GetColor();
    const auto* animator = badge.GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const auto pop = std::find_if(animator->states.begin(), animator->states.end(),
                                  [](const Engine::AnimatorState& st) { return st.name == "Pop"; });
    ASSERT_NE(pop, animator->states.end());
    // Slots are indexed by the property's enum value, and the binding below relies on 0, 1 and 2
    // being scale, opacity and colour. A track the state lacks stays null and stops the test at
    // the assertion.
    const Engine::AnimatorTrack* tracks[3] = {};
    for (const Engine::AnimatorTrack& t : pop->tracks)
        tracks[static_cast<int>(t.property)] = &t;
    const auto& [scale, opacity, color] = tracks;
    ASSERT_TRUE(scale && opacity && color);
    EXPECT_FALSE(DrawnBadge(s, badge).drawn);

    auto* score = s.Find<Ostrel::Managers::ScoreSystem::ScoreManager>();
    for (int combo : {2, 3}) {  // each step of the combo pops it again
        score->SetComboMultiplier(combo);
        float smallest = 10.0f, largest = 0.0f;
        // Frames to cover the state, rounded up, plus five that must hold its last key: a length
        // of 0.25 s gives 13 + 5 = 18.
        const int frames = static_cast<int>(std::ceil(pop->Length() / 0.02f)) + 5;
        for (int frame = 1; frame <= frames; ++frame) {
            s.platform.Step(*s.runtime, 0.02);
            // The first frame after the change already shows 0.02 s of the animation, hence
            // counting from 1. Past the end, the time stays at the state's length.
            const float t = std::min(0.02f * static_cast<float>(frame), pop->Length());
            const BadgeDraw d = DrawnBadge(s, badge);
            ASSERT_TRUE(d.drawn) << combo << " at " << t;
            EXPECT_NEAR(d.scale, scale->Evaluate(t).x, 1e-3f) << combo << " at " << t;
            EXPECT_NEAR(d.color.a, opacity->Evaluate(t).x, 1e-3f) << combo << " at " << t;
            EXPECT_NEAR(glm::distance(glm::vec3(d.color), glm::vec3(color->Evaluate(t))), 0.0f, 1e-3f)
                << combo << " at " << t;
            smallest = std::min(smallest, d.scale);
            largest = std::max(largest, d.scale);
        }
        // The comparisons above would also pass for a flat track; these bounds make sure the data
        // really describes a pop.
        EXPECT_LT(smallest, 0.8f) << combo;
        EXPECT_GT(largest, 1.1f) << combo;
    }
    const BadgeDraw settled = DrawnBadge(s, badge);
    EXPECT_FLOAT_EQ(settled.scale, 1.0f);
    EXPECT_EQ(settled.color, gold);
    // One more second shows that the animation does not start over by itself.
    s.platform.RunFor(*s.runtime, 1.0, 0.02);
    EXPECT_FLOAT_EQ(DrawnBadge(s, badge).scale, 1.0f);

    // Back at a multiplier of 1, the badge must be gone from the draw list at once, with no frame
    // in between.
    score->SetComboMultiplier(1);
    EXPECT_FALSE(DrawnBadge(s, badge).drawn);
}

}  // namespace
