/*
 * Checks which camera the runtime reports as the main one, and which lens values a camera gives
 * out when its fields are unusable. Cameras are enabled, disabled, destroyed and carried across
 * scene loads, and after a change the runtime is asked again, since the answer follows the
 * cameras' current state. The lens test compares raw fields with what the getters return and
 * counts the warnings logged.
 */
#include <gtest/gtest.h>

#include <limits>

#include "MediaTestSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/Camera.hpp"

using Engine::Camera;

namespace {

TEST(Camera, TheMainCameraIsTheLastEnabledOneThatStillIs) {
    MediaTest::World w;
    EXPECT_EQ(w.runtime.GetMainCamera(), nullptr);
    Engine::GameObject& first = w.runtime.CreateObject("Main Camera");
    Camera& a = first.AddComponent<Camera>();
    Engine::GameObject& second = w.runtime.CreateObject("Overview");
    Camera& b = second.AddComponent<Camera>();
    EXPECT_EQ(w.runtime.GetMainCamera(), &b);

    b.SetEnabled(false);
    EXPECT_EQ(w.runtime.GetMainCamera(), &a);
    b.SetEnabled(true);
    EXPECT_EQ(w.runtime.GetMainCamera(), &b);
    second.SetActive(false);
    EXPECT_EQ(w.runtime.GetMainCamera(), &a);
    // The other camera's object is still switched off, so with this one gone no candidate is left
    // and the result is null.
    w.runtime.Destroy(first);
    EXPECT_EQ(w.runtime.GetMainCamera(), nullptr);
    second.SetActive(true);
    EXPECT_EQ(w.runtime.GetMainCamera(), &b);

    // Destroyed inside a frame: gone from the runtime by the frame's removal point.
    w.runtime.AddHook(Engine::FrameHook::AfterUpdate, [&] {
        // The hook can run in later frames too; the check keeps it from destroying an object that
        // is already gone.
        if (Engine::IsAlive(&second))
            w.runtime.Destroy(second);
    });
    w.Step();
    EXPECT_EQ(w.runtime.GetMainCamera(), nullptr);
}

TEST(Camera, EachSceneLoadBringsItsOwnCameraAndKeptOnesStayBehindIt) {
    MediaTest::World w;
    Camera* kept = nullptr;
    Camera* built[2] = {};
    for (int i = 0; i < 2; ++i)
        w.runtime.AddSceneToBuild("Scene" + std::to_string(i), [&, i](Engine::Runtime& rt, Engine::Scene&) {
            // The index is captured by value because the builder runs after the registering loop
            // has ended. A repeated load overwrites the pointer to the earlier load's camera.
            built[i] = &rt.CreateObject("Main Camera").AddComponent<Camera>();
            // Scene 0 is loaded twice; without this check the second load would add another kept
            // camera.
            if (!kept) {
                Engine::GameObject& k = rt.CreateObject("Kept Camera");
                kept = &k.AddComponent<Camera>();
                rt.DontDestroyOnLoad(k);
            }
        });
    w.runtime.LoadScene(0);
    // In this first load the kept camera is added after the scene's own, so just the presence of a
    // main camera is checked.
    EXPECT_NE(w.runtime.GetMainCamera(), nullptr);
    w.runtime.LoadScene(1);
    EXPECT_EQ(w.runtime.GetMainCamera(), built[1]);
    built[1]->SetEnabled(false);
    EXPECT_EQ(w.runtime.GetMainCamera(), kept);
    // Enabling it again puts it in front of the kept camera. The next load must still hand over to
    // the new scene's camera.
    built[1]->SetEnabled(true);
    w.runtime.LoadScene(0);
    EXPECT_EQ(w.runtime.GetMainCamera(), built[0]);
}

// Each unusable value is replaced on its own. A far plane that isn't beyond the near one becomes
// 1000, as with 5 and 5. If the near plane lies beyond that too, the far plane becomes 10000 times
// the near one: 2000 gives 20000000.
TEST(Camera, LensValuesThatCannotBeDrawnWithFallBackToTheDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float fov, near, far;
        float drawnFov, drawnNear, drawnFar;
        bool warned;
    } cases[] = {
        {45, 0.5f, 200, 45, 0.5f, 200, false},    {0, 0.1f, 1000, 60, 0.1f, 1000, true},
        {180, 0.1f, 1000, 60, 0.1f, 1000, true},  {nan, 0.1f, 1000, 60, 0.1f, 1000, true},
        {60, -1, 1000, 60, 0.1f, 1000, true},     {60, 5, 5, 60, 5, 1000, true},
        {60, 2000, 10, 60, 2000, 20000000, true},
    };
    for (const auto& c : cases) {
        MediaTest::World w;
        Engine::LogCapture log;
        Engine::GameObject& o = w.runtime.CreateObject("Off");
        // The object is off while the fields are set, so the camera first becomes active with the
        // case's values and not with its defaults.
        o.SetActive(false);
        Camera& camera = o.AddComponent<Camera>();
        camera.fieldOfView = c.fov;
        camera.nearClipPlane = c.near;
        camera.farClipPlane = c.far;
        o.SetActive(true);
        EXPECT_FLOAT_EQ(camera.GetFieldOfView(), c.drawnFov) << c.fov;
        EXPECT_FLOAT_EQ(camera.GetNearClipPlane(), c.drawnNear) << c.near;
        EXPECT_FLOAT_EQ(camera.GetFarClipPlane(), c.drawnFar) << c.far;
        // One warning in total is expected, although three getters were read. A new world and log
        // per case keep the counts apart.
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.warned ? 1u : 0u)
            << c.fov << " " << c.near << " " << c.far;
    }
}

}  // namespace
