/*
 * Drives the shipped player template along a straight road past hairs and obstacles and checks
 * what each contact does to score, health, vibration and effects. ContactWorld builds the scene
 * and counts the game's events; a test places objects by path distance, then either starts the
 * game and drives with Hold(), Release() and DriveTo(), or leaves it unstarted and moves the tool
 * by hand with Park(). Contacts arise only while the world is stepped, so checks follow a run of
 * frames. Exact counts matter throughout, because a volume that reported twice would still give a
 * plausible score.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../economy/ScoreTestSupport.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/paths/PathCreator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/player/ContactTriggers.hpp"
#include "game/player/HairController.hpp"
#include "game/player/ObstacleController.hpp"
#include "game/player/PlayerMoveController.hpp"

namespace {

using Ostrel::Game::Player::PathMoveState;
using Ostrel::Game::Player::PlayerMoveController;

// The shipped player and hair and obstacle templates on a straight main road of 40, placed the way the
// road's object placement places them (the path's pose at a distance).
struct ContactWorld : ScoreTest::ScoreWorld {
    // Non-owning pointers to objects created in the runtime; they are valid only as long as the
    // world itself.
    Engine::PathCreator* mainPath = nullptr;
    Engine::TouchArea* joystick = nullptr;
    PlayerMoveController* player = nullptr;
    Engine::Transform* road = nullptr;
    // Raised by the handlers subscribed in the constructor. They capture this, so the world must
    // stay where it was built.
    int damage = 0, coming = 0, defeats = 0;

    explicit ContactWorld(const std::string& name, int health = 3) : ScoreWorld(name) {
        heroHealth = health;
        Begin();
        Engine::Runtime& rt = *runtime;
        mainPath = &rt.CreateObject("MainPath").AddComponent<Engine::PathCreator>();
        const glm::vec3 anchors[] = {{0, 0, 0}, {0, 0, 20}, {0, 0, 40}};
        mainPath->SetBezierPath(Engine::BezierPath(anchors));
        auto& finish = rt.CreateObject("FinishPath");
        // The finish anchors are local to this object, so the final path covers z 40 to 50 and
        // continues the main road.
        finish.GetTransform().SetPosition({0, 0, 40});
        auto* finishPath = &finish.AddComponent<Engine::PathCreator>();
        const glm::vec3 finishAnchors[] = {{0, 0, 0}, {0, 0, 10}};
        finishPath->SetBezierPath(Engine::BezierPath(finishAnchors));
        joystick = &rt.CreateObject("Joystick").AddComponent<Engine::TouchArea>();
        road = &rt.CreateObject("Objects").GetTransform();

        Engine::GameObject* tool = rt.LoadTemplate("templates/Player");
        player = rt.Instantiate(*tool).GetComponent<PlayerMoveController>();
        player->gameSettingsManager = settings;
        player->joystick = joystick;
        player->mainPath = mainPath;
        player->finishPath = finishPath;
        game->HeroDamageEvent += [this] { ++damage; };
        game->ObstacleComingEvent += [this] { ++coming; };
        game->GameOverEvent += [this] { ++defeats; };
        // A step of no time lets the player subscribe to its events without moving. The references
        // above must be set before it, and Init() comes after it.
        Step(0.0);
        // The player starts at distance 2 and runs at 4 units a second while held, so reaching 5
        // takes about 0.75 s, or 45 frames.
        player->Init(2.0f, 4.0f, 5.0f, 1.5f, 0.2f);
    }

    Engine::GameObject& Place(const std::string& kind, float distance) {
        // The parent stands untouched at the origin, so the path's pose can be used as the local
        // pose.
        Engine::GameObject& copy = runtime->Instantiate(*runtime->LoadTemplate("templates/" + kind), road);
        const Engine::PathPose pose = mainPath->GetPoseAtDistance(distance, Engine::EndOfPath::Wrap);
        copy.GetTransform().SetLocalPosition(pose.position);
        copy.GetTransform().SetLocalRotation(pose.rotation);
        return copy;
    }
    // The press lasts until Release(). Holding brings the tool down and keeps full speed;
    // releasing raises it and lets the speed decay.
    void Hold() { joystick->OnPointerDownEvent.Invoke(); }
    void Release() { joystick->OnPointerUpEvent.Invoke(); }
    void DriveTo(float distance) {
        // The limit of 2000 frames, about 33 s, ends the loop if damping or a defeat has stopped
        // the player short of the distance.
        for (int i = 0; i < 2000 && player->GetDistanceTravelled() < distance; ++i)
            Step(1.0 / 60.0);
        // A fatal assertion here leaves only this helper; the calling test carries on with its
        // next line.
        ASSERT_GE(player->GetDistanceTravelled(), distance);
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    // The tool standing still at `distance`, lowered or raised.
    void Park(float distance, bool lowered) {
        player->SetOnPathPosition(*mainPath, distance);
        // The tool's height is local x, which points down in the path's frame, so minVertical
        // means lowest above the road, not the smallest x.
        player->playerVerticalTransform->SetLocalPosition(
            {lowered ? player->minVertical : player->maxVertical, 0, 0});
    }
};

Engine::GameObject& Child(Engine::GameObject& object, const std::string& path) {
    Engine::Transform* t = object.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->GetGameObject();
}

class HairContact : public testing::TestWithParam<bool> {};

TEST_P(HairContact, TheLoweredToolShavesAndTheRaisedOnePassesOverWithOneMiss) {
    const bool lowered = GetParam();
    ContactWorld w(lowered ? "hair-lowered" : "hair-raised");
    // This hair is shaved in both variants, which leaves 50 running points for the second one to
    // add to or bank.
    Engine::GameObject& first = w.Place("Hair", 4.0f);
    Engine::GameObject& second = w.Place("Hair", 8.0f);
    auto* clippings = Child(second, "Clippings").GetComponent<Engine::ParticleEffect>();
    ASSERT_NE(clippings, nullptr);
    w.game->StartGame();
    w.Hold();
    w.DriveTo(5.0f);
    EXPECT_FALSE(Child(first, "Body").IsActiveSelf());
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 50);
    // Letting go at 5 leaves 3 units for the tool to rise before the hair at 8.
    if (!lowered)
        w.Release();
    // Drops what the first hair recorded, so the count of "total" below concerns the second alone.
    w.events.clear();
    w.DriveTo(10.0f);

    EXPECT_EQ(Child(second, "Body").IsActiveSelf(), !lowered);
    EXPECT_EQ(clippings->GetPlayCount(), lowered ? 1 : 0);  // the cut hair flies off; a missed one stays
    EXPECT_EQ(w.Count("total"), lowered ? 0 : 1);  // a miss banks once; a shaved hair reports no miss
    // Shaving makes 50 + 50 = 100; a miss moves the first 50 to the total and empties the running
    // score.
    EXPECT_EQ(w.score->GetScoreCurrentValue(), lowered ? 100 : 0);
    EXPECT_EQ(w.score->GetScoreTotalValue(), lowered ? 0 : 50);
    EXPECT_EQ(w.score->GetCombo(), 1);
    EXPECT_EQ(w.platform.Vibrations().size(), lowered ? 2u : 1u);  // a light tick for each shaved hair
    EXPECT_EQ(w.damage, 0);
}

INSTANTIATE_TEST_SUITE_P(Contacts, HairContact, testing::Bool(),
                         [](const auto& param) { return param.param ? "Lowered" : "Raised"; });

struct ObstacleCase {
    // Both the template's name under "templates/" and a part of the test's name, so it may hold
    // only letters, digits and underscores.
    const char* kind;
    bool lowered;
};

class ObstacleContact : public testing::TestWithParam<ObstacleCase> {};

TEST_P(ObstacleContact, TheLoweredToolHitsAndTheRaisedOneClears) {
    const ObstacleCase& c = GetParam();
    ContactWorld w(std::string("obstacle-") + c.kind + (c.lowered ? "-lowered" : "-raised"));
    Engine::GameObject& obstacle = w.Place(c.kind, 7.0f);
    auto* burst = Child(obstacle, "Burst").GetComponent<Engine::ParticleEffect>();
    ASSERT_NE(burst, nullptr);
    auto* pop = Child(obstacle, "Pop").GetComponent<Engine::Animator>();
    ASSERT_NE(pop, nullptr);
    w.game->StartGame();
    // Without the press the tool stays raised and rolls on its starting speed, which still has to
    // carry it past 9.
    if (c.lowered)
        w.Hold();
    // Gives the running score something to lose, so banking on a hit can be told from no change.
    w.score->InteractGoods(50);
    w.DriveTo(6.2f);
    EXPECT_EQ(w.coming, 1);  // announced before it is reached
    EXPECT_EQ(w.damage, 0);
    w.DriveTo(9.0f);

    // Passing the obstacle must not announce it a second time.
    EXPECT_EQ(w.coming, 1);
    EXPECT_EQ(w.damage, c.lowered ? 1 : 0);
    EXPECT_EQ(w.game->GetCurrentHealth(), c.lowered ? 2 : 3);
    EXPECT_EQ(Child(obstacle, "Body").IsActiveSelf(), !c.lowered);
    EXPECT_EQ(burst->GetPlayCount(), c.lowered ? 1 : 0);
    EXPECT_EQ(pop->GetCurrentState(), c.lowered ? "Pop" : "Idle");  // the ring of the hit, in the scene
    EXPECT_EQ(w.score->GetScoreTotalValue(), c.lowered ? 50 : 0);   // a hit banks the running score
    EXPECT_EQ(w.score->GetScoreCurrentValue(), c.lowered ? 0 : 50);
    EXPECT_EQ(w.platform.Vibrations().size(), c.lowered ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Contacts, ObstacleContact,
                         testing::Values(ObstacleCase{"Acne", true}, ObstacleCase{"Acne", false},
                                         ObstacleCase{"Mole", true}, ObstacleCase{"Mole", false},
                                         ObstacleCase{"TorusBlue", true}, ObstacleCase{"TorusBlue", false},
                                         ObstacleCase{"TorusPink", true}, ObstacleCase{"TorusPink", false},
                                         ObstacleCase{"TorusPurple", true},
                                         ObstacleCase{"TorusPurple", false}),
                         [](const auto& param) {
                             return std::string(param.param.kind) +
                                    (param.param.lowered ? "Lowered" : "Raised");
                         });

TEST(Contacts, AToolLingeringInAVolumeReportsOnce) {
    ContactWorld w("linger");
    w.Place("Hair", 6.0f);
    w.Place("Acne", 12.0f);
    // The game is not started here, so the tool stays where Park() puts it.
    w.Park(6.0f, true);
    for (int i = 0; i < 10; ++i)
        w.Step(1.0 / 60.0);
    w.Park(5.0f, true);  // out and back in: the volume is off
    w.Step(1.0 / 60.0);
    w.Park(6.0f, true);
    for (int i = 0; i < 5; ++i)
        w.Step(1.0 / 60.0);
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 50);
    EXPECT_EQ(w.Count("current"), 1);

    w.Park(12.0f, true);
    for (int i = 0; i < 10; ++i)
        w.Step(1.0 / 60.0);
    EXPECT_EQ(w.damage, 1);
}

TEST(Contacts, OnlyTheToolCounts) {
    ContactWorld w("tag");
    Engine::GameObject& hair = w.Place("Hair", 6.0f);
    // Keeps the real tool 14 units from the hair, so nothing but the stranger can touch it.
    w.Park(20.0f, false);
    auto& stranger = w.runtime->CreateObject("Stranger");
    stranger.AddComponent<Engine::SphereCollider>().SetRadius(0.2f);
    stranger.GetTransform().SetPosition(Child(hair, "Shave").GetTransform().GetPosition());
    for (int i = 0; i < 5; ++i)
        w.Step(1.0 / 60.0);
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 0);
    // An ignored collider must not use up the volume, or the tool could no longer shave this hair.
    EXPECT_TRUE(Child(hair, "Shave").GetComponent<Engine::Collider>()->IsEnabled());

    w.Park(6.0f, true);
    // Two frames make 0.033 s, longer than a physics step of 0.02 s, so at least one such step
    // falls within them.
    w.Step(1.0 / 60.0);
    w.Step(1.0 / 60.0);
    EXPECT_EQ(w.score->GetScoreCurrentValue(), 50);
    EXPECT_FALSE(Child(hair, "Shave").GetComponent<Engine::Collider>()->IsEnabled());
}

TEST(Contacts, TheLastPointOfHealthEndsTheLevelInDefeat) {
    // With 2 health, the obstacle at 5 leaves 1 and the one at 8 leaves none.
    ContactWorld w("defeat", 2);
    w.Place("Acne", 5.0f);
    w.Place("TorusBlue", 8.0f);
    w.Place("Hair", 11.0f);
    w.game->StartGame();
    w.Hold();
    w.DriveTo(7.0f);
    EXPECT_EQ(w.damage, 1);
    EXPECT_EQ(w.defeats, 0);
    // Runs by time because the defeat stops the player before any later distance. From 7, half a
    // second at 4 a second would reach 9: past the second obstacle, short of the hair.
    w.RunFor(0.5);
    EXPECT_EQ(w.damage, 2);
    EXPECT_EQ(w.defeats, 1);
    EXPECT_EQ(w.player->GetMoveState(), PathMoveState::Stop);
    const float stopped = w.player->GetDistanceTravelled();
    // Another second at full speed would cover 4 units, so an unchanged distance shows that the
    // held press no longer moves the player.
    w.RunFor(1.0);
    EXPECT_EQ(w.player->GetDistanceTravelled(), stopped);
}

}  // namespace
