/*
 * Loads a small hair template from JSON, checks that the values reached its collider components,
 * then sweeps a tool through three copies of it. OnceTrigger has to be registered before loading,
 * because the JSON names it as a component type; World's constructor registers the physics
 * components. The second half runs on the copies: each has its own collider to switch off, while
 * all write to one shared report list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/SceneLoader.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"

namespace {

using Engine::GameObject;
using PhysicsTest::OnceTrigger;
using PhysicsTest::World;

// A hair as its template file describes it: a shaving volume that reports the player once, a miss
// volume switched off in the template, and a flat marker.
const char* const kHair = R"({
    "name": "Hair",
    "children": [
        { "name": "Shave", "components": [
            { "type": "BoxCollider", "fields": { "isTrigger": true, "center": [0, 0.5, 0], "size": [0.5, 1, 0.2] } },
            { "type": "OnceTrigger" } ] },
        { "name": "Miss", "position": [0, 0.5, 0.6], "components": [
            { "type": "SphereCollider", "enabled": false, "fields": { "isTrigger": true, "radius": 0.25 } },
            { "type": "OnceTrigger" } ] },
        { "name": "Marker", "components": [
            { "type": "CircleCollider2D", "fields": { "dynamic": true, "offset": [1, 2], "radius": 3 } },
            { "type": "BoxCollider2D", "fields": { "offset": [4, 5], "size": [6, 7] } } ] }
    ]
})";

// Find's result is used unchecked, so the name has to be that of a child the template really has.
GameObject& Child(GameObject& o, const char* name) {
    return o.GetTransform().Find(name)->GetGameObject();
}

TEST(PhysicsComponents, TemplatesSetColliderFieldsAndEveryCopyReportsOnItsOwn) {
    World w;
    w.runtime.GetRegistry().Register<OnceTrigger>();
    GameObject& hair =
        Engine::SceneLoader::LoadTemplateJson(w.runtime, nlohmann::json::parse(kHair), "Hair.json");

    const auto* box = Child(hair, "Shave").GetComponent<Engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(box->GetCenter(), glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(box->GetSize(), glm::vec3(0.5f, 1, 0.2f));
    const auto* miss = Child(hair, "Miss").GetComponent<Engine::SphereCollider>();
    EXPECT_FALSE(miss->IsEnabled());
    EXPECT_EQ(miss->GetRadius(), 0.25f);
    const auto* circle = Child(hair, "Marker").GetComponent<Engine::CircleCollider2D>();
    EXPECT_FALSE(circle->IsTrigger());
    EXPECT_TRUE(circle->IsDynamic());
    EXPECT_EQ(circle->GetOffset(), glm::vec2(1, 2));
    EXPECT_EQ(circle->GetRadius(), 3.0f);
    const auto* rect = Child(hair, "Marker").GetComponent<Engine::BoxCollider2D>();
    EXPECT_EQ(rect->GetOffset(), glm::vec2(4, 5));
    EXPECT_EQ(rect->GetSize(), glm::vec2(6, 7));

    // The list is hooked up on the template before copying: OnceTrigger's copy constructor takes
    // the log pointer along, so the copies report here too.
    std::vector<std::string> reports;
    for (const char* volume : {"Shave", "Miss"})
        Child(hair, volume).GetComponent<OnceTrigger>()->log = &reports;
    // The copies stand at z = 2, 4 and 6, which puts their switched-off Miss spheres at 2.6, 4.6
    // and 6.6, right in the tool's path.
    for (int i = 0; i < 3; ++i)
        w.runtime.Instantiate(hair, {0, 0, 2.0f * static_cast<float>(i + 1)}, glm::quat(1, 0, 0, 0));
    auto& tool = w.Sphere("Tool", {0, 0.5f, 0}, 0.2f, false, "Player");
    // A Shave box is 0.2 deep and the tool's radius is 0.2, so they overlap within 0.3 of a copy's
    // z. At 0.1 a step that lasts several steps, and still one report is expected.
    for (float z = 0; z <= 8; z += 0.1f) {
        tool.GetTransform().SetPosition({0, 0.5f, z});
        w.Step();
    }
    // Three entries mean one per copy; a Miss entry would show that the template's enabled flag
    // was lost in copying.
    EXPECT_EQ(reports, (std::vector<std::string>{"Shave", "Shave", "Shave"}));
    EXPECT_TRUE(box->IsEnabled()) << "the template itself never takes part";
}

}  // namespace
