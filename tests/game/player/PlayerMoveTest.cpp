#include <gtest/gtest.h>

#include "../flow/FlowTestSupport.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/player/SmoothFollow.hpp"

namespace {

using Ostrel::Game::Player::PathMoveState;
using Ostrel::Game::Player::PlayerMoveController;
using Ostrel::Game::Player::SmoothFollow;

// The services of the game scene plus a straight main road of 30, a final path of 10 after it, and the
// player with its vertical child.
struct PlayerWorld : FlowTest::FlowWorld {
    Engine::PathCreator* mainPath = nullptr;
    Engine::PathCreator* finishPath = nullptr;
    Engine::TouchArea* joystick = nullptr;
    PlayerMoveController* player = nullptr;
    Engine::Transform* vertical = nullptr;

    explicit PlayerWorld(const std::string& name) : FlowWorld(name) {
        Start();
        Engine::Runtime& rt = *runtime;
        mainPath = &rt.CreateObject("MainPath").AddComponent<Engine::PathCreator>();
        const glm::vec3 anchors[] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 30}};
        mainPath->SetBezierPath(Engine::BezierPath(anchors));
        auto& finishObject = rt.CreateObject("FinishPath");
        finishObject.GetTransform().SetPosition({0, 0, 30});
        finishPath = &finishObject.AddComponent<Engine::PathCreator>();
        const glm::vec3 finish[] = {{0, 0, 0}, {0, 0, 10}};
        finishPath->SetBezierPath(Engine::BezierPath(finish));
        joystick = &rt.CreateObject("Joystick").AddComponent<Engine::TouchArea>();

        auto& playerObject = rt.CreateObject("Player");
        auto& verticalObject = rt.CreateObject("Vertical", &playerObject.GetTransform());
        vertical = &verticalObject.GetTransform();
        player = &playerObject.AddComponent<PlayerMoveController>();
        player->gameSettingsManager = settings;
        player->joystick = joystick;
        player->mainPath = mainPath;
        player->finishPath = finishPath;
        player->playerVerticalTransform = vertical;
        player->verticalChangeSpeed = 2.0f;
        player->dampingSpeed = 0.5f;
        Step(0.0);  // Start: subscriptions
        player->Init(2.0f, 5.0f, 2.0f, 1.5f, 0.2f);
    }
    void Hold() { joystick->OnPointerDownEvent.Invoke(); }
    void Release() { joystick->OnPointerUpEvent.Invoke(); }
};

TEST(PlayerMove, SpeedWhileHeldDampingWhenReleased) {
    PlayerWorld w("speed");
    w.game->StartGame();
    w.Hold();
    w.Step(0.1);
    EXPECT_NEAR(w.player->GetDistanceTravelled(), 2.5f, 1e-4f);
    EXPECT_NEAR(w.player->GetTransform().GetPosition().z, 2.5f, 1e-4f);
    w.Release();
    w.Step(0.1);  // speed 5 − 0.5·0.1
    EXPECT_NEAR(w.player->GetCurrentForwardSpeed(), 4.95f, 1e-4f);
    EXPECT_NEAR(w.player->GetDistanceTravelled(), 2.5f + 0.495f, 1e-4f);
    for (int i = 0; i < 4; ++i) w.Step(0.25);  // at most 1/3 s a frame counts
    EXPECT_NEAR(w.player->GetCurrentForwardSpeed(), 4.45f, 1e-3f);
    w.Hold();
    w.Step(0.1);
    EXPECT_FLOAT_EQ(w.player->GetCurrentForwardSpeed(), 5.0f);

    w.player->dampingSpeed = 100.0f;  // released for long enough: stands still, never goes back
    w.Release();
    w.Step(0.1);
    w.Step(0.1);
    EXPECT_FLOAT_EQ(w.player->GetCurrentForwardSpeed(), 0.0f);
    const float stopped = w.player->GetDistanceTravelled();
    w.Step(0.1);
    EXPECT_FLOAT_EQ(w.player->GetDistanceTravelled(), stopped);
}

TEST(PlayerMove, TheToolComesDownWhileHeldAndRisesWhenReleased) {
    PlayerWorld w("vertical");
    w.game->StartGame();
    EXPECT_FLOAT_EQ(w.vertical->GetLocalPosition().x, -1.0f);
    w.Hold();
    for (int i = 0; i < 9; ++i) w.Step(0.05);  // 0.45 s at 2 units a second: −1 to −0.1
    EXPECT_NEAR(w.vertical->GetLocalPosition().x, -0.1f, 1e-4f);
    w.Step(0.05);
    EXPECT_FLOAT_EQ(w.vertical->GetLocalPosition().x, -0.1f);  // stays while held
    w.Release();
    for (int i = 0; i < 10; ++i) w.Step(0.05);
    EXPECT_FLOAT_EQ(w.vertical->GetLocalPosition().x, -1.0f);
}

TEST(PlayerMove, RoadEndRaceSlowMotionFinalPathAndVictory) {
    PlayerWorld w("ends");
    std::vector<std::string> events;
    float scaleAtRaceStart = -1.0f;
    w.game->RaceRoadStartedEvent += [&] {
        events.push_back("race started");
        scaleAtRaceStart = w.runtime->GetTime().TimeScale();
    };
    w.game->RaceRoadEndEvent += [&](float) { events.push_back("race ended"); };
    w.game->GameWinEvent += [&] { events.push_back("win"); };
    w.game->StartGame();
    w.Hold();
    // 28 units at 5 a second; the end counts 0.05 before the road's end.
    w.platform.RunFor(*w.runtime, 5.58, 0.01);
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
    w.platform.RunFor(*w.runtime, 0.02, 0.01);
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::FinishState);
    EXPECT_EQ(events, std::vector<std::string>{"race started"});
    EXPECT_FLOAT_EQ(scaleAtRaceStart, 1.0f);  // the slow motion starts after the event
    EXPECT_FLOAT_EQ(w.runtime->GetTime().TimeScale(), 0.2f);

    // During the 1.5 s of real time the player runs the final path at 2 × 0.2, the tool on the skin.
    w.platform.RunFor(*w.runtime, 1.0, 0.01);
    EXPECT_NEAR(w.player->GetDistanceTravelled(), 0.4f, 0.01f);
    EXPECT_EQ(events.size(), 1u);
    w.platform.RunFor(*w.runtime, 0.52, 0.01);
    EXPECT_EQ(events.back(), "race ended");
    EXPECT_NEAR(w.vertical->GetLocalPosition().x, 0.0f, 1e-5f);

    // The final path's end counts 0.15 before it: victory at 9.85 of 10.
    w.platform.RunFor(*w.runtime, 4.6, 0.01);
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::FinishState);
    w.platform.RunFor(*w.runtime, 0.3, 0.01);
    EXPECT_EQ(events.back(), "win");
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::Stop);
    EXPECT_GE(w.player->GetDistanceTravelled() + 0.15f, 10.0f);
    EXPECT_LT(w.player->GetDistanceTravelled() + 0.15f, 10.0f + 2.0f * 0.01f + 1e-4f);
}

// A frame whose step crosses a path's end leaves the player at that end: it never shows the path's
// start for a frame, and the reported progress stops at 1.
TEST(PlayerMove, AStepPastARoadEndStaysAtTheEnd) {
    for (const double frame : {0.1, 0.25, 1.0 / 3.0}) {
        SCOPED_TRACE(frame);
        PlayerWorld w("road-end");
        float progress = 0.0f;
        w.game->MainPathProgressEvent += [&](float p) { progress = p; };
        w.game->StartGame();
        w.Hold();
        w.platform.RunFor(*w.runtime, 5.56, 0.01);  // 29.8 of 30
        ASSERT_EQ(w.player->GetMoveState(), PathMoveState::MainState);
        const float before = w.player->GetTransform().GetPosition().z;
        w.Step(frame);
        EXPECT_EQ(w.player->GetMoveState(), PathMoveState::FinishState);
        EXPECT_GE(w.player->GetTransform().GetPosition().z, before);
        EXPECT_NEAR(w.player->GetTransform().GetPosition().z, 30.0f, 1e-3f);
        EXPECT_LE(progress, 1.0f);

        // The final path (10 long, from z 30): a long step past its end stands at z 40.
        w.platform.RunFor(*w.runtime, 1.6, 0.01);  // the slow motion ends
        while (w.player->GetDistanceTravelled() < 9.6f) w.Step(0.01);
        ASSERT_EQ(w.player->GetMoveState(), PathMoveState::FinishState);
        const float last = w.player->GetTransform().GetPosition().z;
        w.Step(frame);
        EXPECT_GE(w.player->GetTransform().GetPosition().z, last);
        EXPECT_LE(w.player->GetTransform().GetPosition().z, 40.0f + 1e-3f);
    }
}

TEST(PlayerMove, DefeatStopsAndALoadResetsToTheStart) {
    PlayerWorld w("reset");
    w.game->StartGame();
    w.Hold();
    w.platform.RunFor(*w.runtime, 1.0, 0.02);
    w.game->HeroDamage(100);
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::Stop);
    const float where = w.player->GetDistanceTravelled();
    w.Step(0.1);
    EXPECT_FLOAT_EQ(w.player->GetDistanceTravelled(), where);
    w.Release();
    w.player->dampingSpeed = 100.0f;
    w.game->StartGame();
    w.Step(0.1);
    w.loading->LoadLevel();  // the game manager's level-loaded event resets the player
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::Stop);
    EXPECT_FLOAT_EQ(w.player->GetDistanceTravelled(), 2.0f);
    EXPECT_FLOAT_EQ(w.player->GetCurrentForwardSpeed(), 5.0f);
    EXPECT_FLOAT_EQ(w.vertical->GetLocalPosition().x, -1.0f);
    EXPECT_NEAR(w.player->GetTransform().GetPosition().z, 2.0f, 1e-4f);
}

TEST(PlayerMove, StandsOnThePathInItsFrame) {
    PlayerWorld w("frame");
    const glm::quat r = w.player->GetTransform().GetRotation();
    const glm::vec3 x = r * glm::vec3(1, 0, 0), y = r * glm::vec3(0, 1, 0), z = r * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(z, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(y, glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(x, glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
    // The raised tool stands 1 unit above the road: local x points down.
    EXPECT_NEAR(w.vertical->GetPosition().y, 1.0f, 1e-5f);
}

TEST(SmoothFollow, SettlesWithoutOvershootAndALongFrameLandsExactly) {
    PlayerWorld w("camera");
    auto& cameraObject = w.runtime->CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition({0, 0, -20});
    auto& camera = cameraObject.AddComponent<SmoothFollow>();
    camera.target = &w.player->GetGameObject();
    const glm::vec3 target = w.player->GetTransform().GetPosition();
    w.Step(0.0);
    float lastX = 0.0f, lastY = 0.0f;
    for (int i = 0; i < 240; ++i) {
        w.Step(1.0 / 60.0);
        const glm::vec3 p = cameraObject.GetTransform().GetPosition();
        EXPECT_LE(p.x, target.x + 7.0f + 1e-4f);
        EXPECT_LE(p.y, target.y + 7.0f + 1e-4f);
        EXPECT_GE(p.x, lastX - 1e-5f);  // moves one way only
        EXPECT_GE(p.y, lastY - 1e-5f);
        lastX = p.x;
        lastY = p.y;
    }
    EXPECT_NEAR(lastX, target.x + 7.0f, 0.01f);
    EXPECT_NEAR(lastY, target.y + 7.0f, 0.01f);

    cameraObject.GetTransform().SetPosition({-50, 40, 0});
    camera.heightDamping = 5.0f;
    w.Step(0.3);  // 5 × 0.3 ≥ 1: the whole way in one frame
    const glm::vec3 p = cameraObject.GetTransform().GetPosition();
    EXPECT_NEAR(p.x, target.x + 7.0f, 1e-4f);
    EXPECT_NEAR(p.y, target.y + 7.0f, 1e-4f);
    // It turns onto the target over time.
    w.platform.RunFor(*w.runtime, 10.0, 1.0 / 30.0);
    const glm::vec3 forward = cameraObject.GetTransform().Forward();
    EXPECT_GT(glm::dot(forward, glm::normalize(target - cameraObject.GetTransform().GetPosition())), 0.999f);
}

TEST(SmoothFollow, DirectlyBehindItKeepsItsDistanceEveryFrame) {
    PlayerWorld w("camera-behind");
    auto& cameraObject = w.runtime->CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<SmoothFollow>();
    camera.target = &w.player->GetGameObject();
    camera.horizontal = 0.0f;  // looking straight along the road, the heading stays the target's
    w.Step(0.0);
    w.game->StartGame();
    w.Hold();
    for (int i = 0; i < 60; ++i) {
        w.Step(1.0 / 60.0);
        EXPECT_NEAR(cameraObject.GetTransform().GetPosition().z, w.player->GetTransform().GetPosition().z - 13.0f, 1e-4f);
    }
}

}  // namespace
