#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"
#include "engine/paths/PathCreator.hpp"
#include "engine/physics/Collider.hpp"
#include "game/GameSetup.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/road/FinalPathController.hpp"
#include "game/road/GateController.hpp"
#include "game/road/GateCreator.hpp"
#include "game/road/GateTrigger.hpp"

namespace {

using Ostrel::Managers::GameManager;
using Ostrel::Managers::ScoreSystem::ScoreManager;
using Ostrel::Road::FinalPathController;
using Ostrel::Road::GateController;
using Ostrel::Road::GateCreator;

constexpr float kEps = 1e-3f;

void ExpectNear(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

// The final path scene fixture: game and score services, a final path of length 10 along its local z
// axis carrying the controller and the gate creator (gates from the shipped gate template), and the
// player's tool, a small "Player" sphere.
struct FinalPathWorld {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 1}};
    GameManager* game = nullptr;
    ScoreManager* score = nullptr;
    FinalPathController* controller = nullptr;
    GateCreator* gates = nullptr;
    Engine::PathCreator* path = nullptr;
    Engine::GameObject* tool = nullptr;

    FinalPathWorld() {
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        runtime.AddSceneToBuild("FinalPath", [](Engine::Runtime& rt, Engine::Scene& scene) {
            Engine::SceneLoader::LoadScene(rt, scene, TRIMLINE_TEST_FIXTURES "/road/FinalPath.json");
        });
        runtime.LoadScene(0);
        game = runtime.FindObjectOfType<GameManager>();
        score = runtime.FindObjectOfType<ScoreManager>();
        controller = runtime.FindObjectOfType<FinalPathController>();
        gates = runtime.FindObjectOfType<GateCreator>();
        path = runtime.FindObjectOfType<Engine::PathCreator>();
        tool = runtime.Find("Tool");
        Step();  // Start: the authored point count is taken and the events are subscribed
    }

    void Step() { platform.Step(runtime, 0.02); }

    // What the road building does at a level load for a main road of length `length` along +z.
    void InitForRoad(float length) { controller->Init({0.0f, 0.0f, length - 0.05f}, {0.0f, 0.0f, length}); }
    // A level load that puts the path object at `at` and leaves the path's shape as authored.
    void InitAt(const glm::vec3& at) { controller->Init(at, at); }

    std::vector<GateController*> Gates() const {
        std::vector<GateController*> out;
        for (const auto& g : gates->GetGates())
            if (g)
                out.push_back(g->GetComponent<GateController>());
        return out;
    }
};

TEST(FinalPath, RaceBonusLengthensThePathAndSetsTheGates) {
    struct Case {
        float bonus;
        float factor;
        int gates;
    };
    // 14 x 0.07 = 0.98 truncates to no gate, and the floor of one applies.
    for (const Case c :
         {Case{0.0f, 2.0f, 1}, Case{0.5f, 2.5f, 7}, Case{0.07f, 2.0f, 1}, Case{1.0f, 5.0f, 14}}) {
        FinalPathWorld w;
        ASSERT_TRUE(w.game && w.controller && w.gates && w.path);
        w.InitAt({0.0f, 0.0f, 0.0f});
        w.game->RaceRoadEndEvent.Invoke(c.bonus);

        const auto& bezier = w.path->GetBezierPath();
        ASSERT_EQ(bezier.NumPoints(), 7) << c.bonus;
        ExpectNear(bezier.GetPoint(6), {0.0f, 0.0f, 10.0f * c.factor}, "new last anchor");
        EXPECT_NEAR(w.path->GetLength(), 10.0f * c.factor, kEps) << c.bonus;

        const auto gates = w.Gates();
        ASSERT_EQ(static_cast<int>(gates.size()), c.gates) << c.bonus;
        const float step = (10.0f * c.factor - 10.0f) / static_cast<float>(c.gates);
        for (int k = 0; k < c.gates; ++k) {
            GateController* gate = gates[static_cast<std::size_t>(k)];
            const std::string what = "b " + std::to_string(c.bonus) + ", gate " + std::to_string(k);
            ASSERT_NE(gate, nullptr) << what;
            EXPECT_EQ(gate->GetTransform().GetParent(), &w.gates->GetTransform()) << what;
            ExpectNear(gate->GetTransform().GetPosition(), {0.0f, 0.0f, 10.0f + step * (k + 0.5f)}, what);
            // The path frame: the gate's -x is world up, its +y the road's right.
            ExpectNear(gate->GetTransform().TransformDirection({-1, 0, 0}), {0, 1, 0}, what);
            ExpectNear(gate->GetTransform().TransformDirection({0, 1, 0}), {1, 0, 0}, what);
            // Each copy's label is its own.
            ASSERT_TRUE(gate->multiplierText) << what;
            EXPECT_TRUE(gate->multiplierText->GetTransform().IsChildOf(&gate->GetTransform())) << what;
            EXPECT_EQ(gate->multiplierText->text, "X" + std::to_string(2 + k)) << what;
        }
    }
}

TEST(FinalPath, GatesSplitTheNewSegmentFromTheOldEndInWorldSpace) {
    FinalPathWorld w;
    // Away from the origin, so that the old end's local point has to be taken into world space.
    w.InitAt({3.0f, 0.0f, 100.0f});
    w.controller->AddNewPointToEnd(4.0f);  // old end s = 10, new length E = 40
    w.controller->CreateGates(4);
    const auto gates = w.Gates();
    ASSERT_EQ(gates.size(), 4u);
    const float expected[] = {13.75f, 21.25f, 28.75f, 36.25f};
    for (std::size_t k = 0; k < 4; ++k)
        ExpectNear(gates[k]->GetTransform().GetPosition(), {3.0f, 0.0f, 100.0f + expected[k]},
                   "gate " + std::to_string(k));
}

TEST(FinalPath, InitJoinsThePathToTheMainRoadEnd) {
    FinalPathWorld w;
    // The main road of sectors 10 and 20.
    auto& mainObject = w.runtime.CreateObject("Main Path");
    auto& mainPath = mainObject.AddComponent<Engine::PathCreator>();
    const std::vector<glm::vec3> anchors{{0, 0, 0}, {0, 0, 10}, {0, 0, 30}};
    mainPath.SetBezierPath(Engine::BezierPath(anchors));
    const float length = mainPath.GetLength();
    ASSERT_NEAR(length, 30.0f, kEps);

    w.controller->Init({0.0f, 0.0f, length - 0.05f}, anchors.back());
    ExpectNear(w.path->GetTransform().GetPosition(), {0.0f, 0.0f, 29.95f}, "path object");
    ExpectNear(w.path->GetBezierPath().GetPoint(0), {0.0f, 0.0f, 0.05f}, "first anchor, local");
    ExpectNear(w.path->GetPointAtDistance(0.0f), mainPath.GetPointAtDistance(length, Engine::EndOfPath::Stop),
               "the two paths meet");
    ExpectNear(w.path->GetBezierPath().GetPoint(3), {0.0f, 0.0f, 10.0f}, "last anchor keeps its place");
    EXPECT_NEAR(w.path->GetLength(), 9.95f, kEps);
}

TEST(FinalPath, NextLevelLoadRestoresTheAuthoredPathWithoutGates) {
    // The level-load event and the road building may come in either order.
    for (bool eventFirst : {true, false}) {
        FinalPathWorld w;
        const int authored = w.path->GetBezierPath().NumPoints();
        ASSERT_EQ(w.controller->GetDefaultNumPoints(), authored);

        w.game->LevelLoadedEvent.Invoke();  // nothing added yet: the authored path stays whole
        w.InitForRoad(30.0f);
        ASSERT_EQ(w.path->GetBezierPath().NumPoints(), authored);
        w.game->RaceRoadEndEvent.Invoke(0.5f);
        ASSERT_EQ(w.Gates().size(), 7u);

        if (eventFirst)
            w.game->LevelLoadedEvent.Invoke();
        w.InitForRoad(50.0f);
        if (!eventFirst)
            w.game->LevelLoadedEvent.Invoke();
        w.Step();

        EXPECT_EQ(w.path->GetBezierPath().NumPoints(), authored) << eventFirst;
        EXPECT_TRUE(w.Gates().empty()) << eventFirst;
        EXPECT_EQ(w.gates->GetTransform().GetChildCount(), 0u) << eventFirst;
        ExpectNear(w.path->GetPointAtDistance(0.0f), {0.0f, 0.0f, 50.0f},
                   "first anchor on the new road's end");
        EXPECT_NEAR(w.path->GetLength(), 9.95f, kEps) << eventFirst;

        // The next race lengthens the restored path by one segment again: 59.95 to 69.95.
        w.game->RaceRoadEndEvent.Invoke(0.0f);
        EXPECT_EQ(w.path->GetBezierPath().NumPoints(), authored + 3) << eventFirst;
        ASSERT_EQ(w.Gates().size(), 1u) << eventFirst;
        ExpectNear(w.Gates()[0]->GetTransform().GetPosition(), {0.0f, 0.0f, 64.95f}, "gate mid new segment");
    }
}

TEST(FinalPath, PassingAGateSetsTheComboOnceAndShattersTheGlass) {
    // The tool on the skin and raised a unit above it, as it runs onto the final path.
    for (float height : {0.0f, 1.0f}) {
        FinalPathWorld w;
        ASSERT_TRUE(w.score && w.tool);
        w.InitAt({0.0f, 0.0f, 0.0f});
        w.game->RaceRoadEndEvent.Invoke(0.0f);  // one gate, X2, at z = 15
        ASSERT_EQ(w.Gates().size(), 1u);
        GateController& gate = *w.Gates()[0];
        ASSERT_TRUE(gate.glassObject && gate.glassParticleSystem && gate.gateTrigger);
        int comboEvents = 0;
        w.score->ComboUpdatedEvent += [&] { ++comboEvents; };

        // Through the gate, back, and through again.
        auto runTo = [&](float from, float to) {
            for (float z = from; from < to ? z <= to : z >= to; z += from < to ? 0.1f : -0.1f) {
                w.tool->GetTransform().SetPosition({0.0f, height, z});
                w.Step();
            }
        };
        runTo(13.0f, 17.0f);
        runTo(17.0f, 13.0f);
        runTo(13.0f, 17.0f);

        EXPECT_EQ(comboEvents, 1) << height;
        EXPECT_EQ(w.score->GetCombo(), 2) << height;
        EXPECT_FALSE(gate.glassObject->IsActiveSelf()) << height;
        EXPECT_EQ(gate.glassParticleSystem->GetPlayCount(), 1) << height;
        auto* volume = gate.gateTrigger->GetComponent<Engine::Collider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_FALSE(volume->IsEnabled()) << height;
    }
}

}  // namespace
