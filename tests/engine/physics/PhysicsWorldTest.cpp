// The physics world belongs to its runtime: one per runtime, made on first use, gone with it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsTestSupport.hpp"

namespace {

using PhysicsTest::World;

TEST(PhysicsWorldOfARuntime, TwoLiveRuntimesKeepTheirOwnColliders) {
    World a;
    World b;
    a.Sphere("Hair", {0, 0, 0}, 0.5f, true);
    a.Sphere("Tool", {0, 0, 0.2f}, 0.5f, false, "Player");
    b.Sphere("Far", {0, 0, 0}, 0.5f, true);
    a.Step();
    b.Step();
    EXPECT_NE(&a.Physics(), &b.Physics());
    EXPECT_EQ(a.Physics().GetColliderCount(), 2u);
    EXPECT_EQ(a.Physics().GetContactCount(), 1u);
    EXPECT_EQ(b.Physics().GetColliderCount(), 1u);
    EXPECT_EQ(b.Physics().GetContactCount(), 0u);
    EXPECT_EQ(a.TakeLog(), (std::vector<std::string>{"Hair:Tool", "Tool:Hair"}));
    EXPECT_TRUE(b.log.empty());
}

// A runtime that ends with colliders in contact leaves nothing behind for the next one, even at the
// same address.
TEST(PhysicsWorldOfARuntime, ANewRuntimeAtTheSameAddressStartsWithAnEmptyWorld) {
    std::optional<World> world;
    world.emplace();
    const Engine::Runtime* address = &world->runtime;
    world->Sphere("Hair", {0, 0, 0}, 0.5f, true);
    world->Sphere("Tool", {0, 0, 0.2f}, 0.5f, false, "Player");
    world->Step();
    ASSERT_EQ(world->Physics().GetContactCount(), 1u);
    world.reset();

    world.emplace();
    ASSERT_EQ(&world->runtime, address);
    EXPECT_EQ(world->runtime.Modules().Find<Engine::PhysicsWorld>(), nullptr);
    EXPECT_EQ(world->Physics().GetColliderCount(), 0u);
    world->Sphere("Hair", {0, 0, 0}, 0.5f, true);
    world->Sphere("Tool", {0, 0, 0.2f}, 0.5f, false, "Player");
    world->Step();
    EXPECT_EQ(world->Physics().GetContactCount(), 1u);
    EXPECT_EQ(world->TakeLog(), (std::vector<std::string>{"Hair:Tool", "Tool:Hair"}));
}

// The world is no object of the scene: the game's objects are all there is, across scene loads too.
TEST(PhysicsWorldOfARuntime, MakesNoObjectOfItsOwn) {
    World w;
    w.runtime.AddSceneToBuild("Level", [](Engine::Runtime& rt, Engine::Scene&) {
        rt.CreateObject("Hair").AddComponent<Engine::SphereCollider>().SetTrigger(true);
    });
    w.Sphere("Tool", {0, 0, 0}, 0.5f, false, "Player");
    EXPECT_EQ(w.runtime.ObjectCount(), 1u);
    w.runtime.LoadScene(0);
    EXPECT_EQ(w.runtime.ObjectCount(), 1u) << "the tool went with the old scene; the hair came";
    w.Step();
    EXPECT_EQ(w.Physics().GetColliderCount(), 1u);
}

}  // namespace
