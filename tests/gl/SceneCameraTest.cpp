#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "backends/gl/SceneRenderer.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Camera.hpp"

namespace {

TEST(SceneCamera, SeesFromTheRuntimesMainCameraWithItsLens) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    const Backends::SceneCamera none = Backends::SceneCamera::From(runtime.GetMainCamera());
    EXPECT_EQ(none.position, glm::vec3(0.0f));
    EXPECT_NEAR(none.Projection(1.0f)[1][1], 1.0f / std::tan(glm::radians(30.0f)), 1e-5f);

    Engine::GameObject& object = runtime.CreateObject("Main Camera");
    object.GetTransform().SetPosition({1, 2, 3});
    object.GetTransform().SetEulerAngles({0, 90, 0});
    Engine::Camera& camera = object.AddComponent<Engine::Camera>();
    camera.fieldOfView = 90.0f;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 3.0f;
    const Backends::SceneCamera seen = Backends::SceneCamera::From(runtime.GetMainCamera());
    EXPECT_EQ(seen.position, glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::distance(seen.rotation[2], glm::vec3(1, 0, 0)), 0.0f, 1e-5f);  // its +z, turned right
    const glm::mat4 p = seen.Projection(2.0f);
    EXPECT_NEAR(p[1][1], 1.0f, 1e-5f);  // 90 degrees: tan 45 = 1
    EXPECT_NEAR(p[0][0], 0.5f, 1e-5f);
    // The planes map to -1 and +1 of the depth range.
    const auto depth = [&](float z) {
        const glm::vec4 c = p * glm::vec4(0, 0, z, 1);
        return c.z / c.w;
    };
    EXPECT_NEAR(depth(1.0f), -1.0f, 1e-5f);
    EXPECT_NEAR(depth(3.0f), 1.0f, 1e-5f);
}

// A hit shakes the drawn view to the camera's right and up, dying away, and from the shake's end on the
// view is the camera's own again to the last bit; the camera's transform never moves.
TEST(SceneCamera, AShakeMovesTheDrawnViewAndSettlesBackExactly) {
    std::string error;
    const auto looks = Backends::SceneLooks::Parse(
        R"({"shake": {"strength": 0.2, "seconds": 0.3, "frequency": 20}})", error);
    ASSERT_TRUE(looks) << error;
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    Engine::GameObject& object = runtime.CreateObject("Main Camera");
    object.GetTransform().SetPosition({1, 5, -7});
    object.GetTransform().SetEulerAngles({30, 10, 0});
    Engine::Camera& camera = object.AddComponent<Engine::Camera>();
    const Backends::SceneCamera still = Backends::SceneCamera::From(&camera);
    const double now = 12.5;
    // Never shaken: the view is the camera's at any time.
    EXPECT_EQ(Backends::SceneCamera::Drawn(&camera, *looks, now).View(), still.View());

    camera.Shake();
    const double start = camera.GetShakeStart();
    float first = 0.0f;
    for (double age : {0.01, 0.03, 0.1, 0.2, 0.28}) {
        const Backends::SceneCamera shaken = Backends::SceneCamera::Drawn(&camera, *looks, start + age);
        const glm::vec3 moved = shaken.position - still.position;
        EXPECT_GT(glm::length(moved), 1e-4f) << age;
        EXPECT_LE(glm::length(moved), 0.2f * 1.17f) << age;
        EXPECT_NEAR(glm::dot(moved, still.rotation[2]), 0.0f, 1e-5f) << age;  // across the view only
        EXPECT_EQ(shaken.rotation, still.rotation);
        if (age == 0.03)
            first = glm::length(moved);
        if (age == 0.28) {
            EXPECT_LT(glm::length(moved), first * 0.2f);  // dying away
        }
    }
    for (double age : {0.3, 0.31, 5.0, -0.5})
        EXPECT_EQ(Backends::SceneCamera::Drawn(&camera, *looks, start + age).View(), still.View()) << age;
    EXPECT_EQ(object.GetTransform().GetPosition(), glm::vec3(1, 5, -7));

    // Looks without a shake, or with its strength at 0, never shake.
    for (const char* text : {"{}", R"({"shake": {"strength": 0}})"}) {
        const auto plain = Backends::SceneLooks::Parse(text, error);
        ASSERT_TRUE(plain) << error;
        EXPECT_EQ(Backends::SceneCamera::Drawn(&camera, *plain, start + 0.05).View(), still.View()) << text;
    }
}

// Small shapes far off take the coarse mesh; big or near ones, and anything at or behind the eye, keep
// the fine one, whichever axis is the long one.
TEST(SceneRenderer, DrawsOnlySmallFarShapesCoarse) {
    struct Case {
        glm::vec3 scale;
        float depth;
        bool coarse;
    };
    const Case cases[] = {
        {{0.085f, 0.25f, 0.085f}, 10.0f, true},  // a hair down the road
        {{0.085f, 0.25f, 0.085f}, 4.0f, false},  // the same hair close by
        {{0.01f, 0.01f, 6.0f}, 30.0f, false},    // long along z: the skin under the road
        {{6.0f, 0.01f, 0.01f}, 30.0f, false},    // long along x
        {{0.1f, 0.1f, 0.1f}, 0.0f, false},       // at the eye
        {{0.1f, 0.1f, 0.1f}, -5.0f, false},      // behind it
    };
    for (const Case& c : cases) {
        const glm::mat4 model = glm::scale(glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 1, 0)), c.scale);
        EXPECT_EQ(Backends::SceneRenderer::DrawnCoarse(model, c.depth), c.coarse)
            << "scale " << c.scale.x << " " << c.scale.y << " " << c.scale.z << " at " << c.depth;
    }
}

}  // namespace
