/*
 * Loads two path objects from scene JSON into a headless runtime and checks that the component's
 * sampled form follows both its object's transform and edits to its description. The component
 * types are registered before the scene is loaded, so that the loader can create them by name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/paths/PathComponents.hpp"
#include "engine/paths/PathCreator.hpp"

using namespace Engine;

TEST(PathCreator, FollowsItsDescriptionAndItsObjectsPlacement) {
    Backends::HeadlessPlatform platform;
    Runtime rt(platform);
    RegisterPathComponents(rt.GetRegistry());
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Final", "position": [0, 0, 29.95],
         "components": [{"type": "PathCreator", "fields": {"points": [[0,0,0],[0,0,1],[0,0,2],[0,0,3]]}}]},
        {"name": "Main", "components": [{"type": "PathCreator", "fields": {"anchors": [[0,0,0],[0,0,10],[0,0,30]]}}]}]})");
    SceneLoader::LoadSceneJson(rt, rt.GetActiveScene(), scene, "paths.json");
    auto* main = rt.Find("Main")->GetComponent<PathCreator>();
    auto* final = rt.Find("Final")->GetComponent<PathCreator>();
    EXPECT_NEAR(main->GetLength(), 30.0f, 1e-4f);
    EXPECT_NEAR(final->GetLength(), 3.0f, 1e-4f);
    EXPECT_NEAR(final->GetPointAtDistance(1.0f).z, 30.95f, 1e-4f);

    // Moving the object moves the sampled form; editing the description changes it.
    rt.Find("Final")->GetTransform().SetPosition({0, 0, 100});
    EXPECT_NEAR(final->GetPointAtDistance(0.0f).z, 100.0f, 1e-4f);
    // No explicit rebuild follows this edit; the next length query must notice it: from -1 to 3 is
    // 4 units.
    final->GetBezierPath().MovePoint(0, {0, 0, -1});
    EXPECT_NEAR(final->GetLength(), 4.0f, 1e-4f);
    final->GetBezierPath().AddSegmentToEnd({0, 0, 10});
    EXPECT_NEAR(final->RebuildNow().GetLength(), 11.0f, 1e-3f);
}
