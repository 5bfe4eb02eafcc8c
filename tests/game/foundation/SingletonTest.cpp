/*
 * Pins down how a singleton is looked up: found in the scene, added to an object that bears its
 * class name, built from a template or, for SingletonMono, simply not found. Tests make a World
 * first, because the static Instance() takes no runtime and works on the one current in the
 * calling thread. A remembered instance lasts until its scene is replaced or the runtime quits.
 * Further tests cover reparenting, the activation events and two runtimes living on two threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "game/foundation/Singleton.hpp"
#include "game/foundation/SingletonMono.hpp"
#include "WebSkip.hpp"

namespace Probes {

// The using declaration lets the tests call SetParent on a Zone. There is no prefabAttribute here,
// so a lookup that finds nothing ends in a plain object.
struct Zone : Ostrel::Singleton<Zone> {
    using Singleton::SetParent;
};

// The template's object has a name unlike the class name, so the name of the result tells whether
// the template was used.
struct PrefabbedZone : Ostrel::Singleton<PrefabbedZone> {
    static inline const Ostrel::PrefabAttribute prefabAttribute{"templates/PrefabbedZone"};
};

struct UnnamedPrefabZone : Ostrel::Singleton<UnnamedPrefabZone> {
    static inline const Ostrel::PrefabAttribute prefabAttribute{};
};

struct Service : Ostrel::SingletonMono<Service> {};

}  // namespace Probes

namespace {

using Probes::Service;
using Probes::Zone;

// The platform is declared before the runtime that is built on it, and so is destroyed after it.
struct World {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform, Engine::RuntimeOptions{TRIMLINE_TEST_FIXTURES, {}, 1}};
    World() {
        runtime.GetRegistry().Register<Probes::PrefabbedZone>();
        // The scene holds nothing but "Game", so a singleton seen in a test was added by that test
        // or made by the lookup itself.
        runtime.AddSceneToBuild("One", [](Engine::Runtime& rt, Engine::Scene&) { rt.CreateObject("Game"); });
        runtime.LoadScene(0);
    }
};

// Only the first call raises the error. The second returns the component added first, although the
// test has removed neither.
TEST(Singleton, TwoInstancesRaiseOnceThenTheFirstIsKept) {
    World w;
    auto& first = w.runtime.CreateObject("a").AddComponent<Zone>();
    w.runtime.CreateObject("b").AddComponent<Zone>();
    try {
        Zone::Instance();
        FAIL() << "no error";
    } catch (const Ostrel::SingletonError& e) {
        EXPECT_STREQ(e.what(), "Too many (2) prefab singletons of type: Zone");
    }
    EXPECT_EQ(Zone::Instance(), &first);
}

// IsAwake() creates nothing, so it can be asked before Instance() makes the object. The last call
// must give the same component again, not a second holder.
TEST(Singleton, NoneInTheSceneCreatesAHolderNamedAfterTheClass) {
    World w;
    EXPECT_FALSE(Zone::IsAwake());
    Zone* z = Zone::Instance();
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(Zone::IsAwake());
    EXPECT_EQ(z->GetGameObject().GetName(), "Probes.Zone");
    EXPECT_EQ(w.runtime.Find("Probes.Zone"), &z->GetGameObject());
    EXPECT_EQ(Zone::Instance(), z);
}

TEST(Singleton, AnExistingHolderGetsTheComponent) {
    // Both spellings count as the holder, with and without the suffix of a template's copy. A
    // World for each pass keeps the first holder out of the second search.
    for (const char* name : {"Probes.Zone", "Probes.Zone(Clone)"}) {
        World w;
        auto& holder = w.runtime.CreateObject(name);
        Zone* z = Zone::Instance();
        ASSERT_NE(z, nullptr) << name;
        EXPECT_EQ(&z->GetGameObject(), &holder) << name;
        EXPECT_EQ(w.runtime.FindObjectsOfType<Zone>().size(), 1u);
    }
}

TEST(Singleton, TemplateNamedByTheAttributeOrAnEmptyObjectInItsPlace) {
    World w;
    auto* fromTemplate = Probes::PrefabbedZone::Instance();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->GetGameObject().GetName(), "Zone From Template(Clone)");

    // The capture starts after the template case, so it covers the fallback alone: a template that
    // cannot be found is not an error.
    Engine::LogCapture log;
    auto* fallback = Probes::UnnamedPrefabZone::Instance();  // no template under its class name
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetGameObject().GetName(), "Probes.UnnamedPrefabZone");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST(Singleton, SetParentFindsOrMakesTheParentAndKeepsLocalPlacement) {
    World w;
    Zone* z = Zone::Instance();
    z->GetTransform().SetLocalPosition({1, 2, 3});
    z->SetParent(nullptr);
    EXPECT_EQ(z->GetTransform().GetParent(), nullptr);

    // The scene has no "Canvas", so the call has to make one, at the root.
    z->SetParent("Canvas");
    Engine::GameObject* canvas = w.runtime.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetTransform().GetParent(), nullptr);
    EXPECT_EQ(z->GetTransform().GetParent(), &canvas->GetTransform());
    EXPECT_EQ(z->GetTransform().GetLocalPosition(), glm::vec3(1, 2, 3));

    // The local position stays (1, 2, 3) under the new parent, so the world position moves by the
    // parent's 10 to (11, 2, 3).
    auto& other = w.runtime.CreateObject("Other");
    other.GetTransform().SetPosition({10, 0, 0});
    z->SetParent("Other");
    EXPECT_EQ(z->GetTransform().GetPosition(), glm::vec3(11, 2, 3));
}

// Unlike SetParent, Activate keeps the world position: 5 in the world under a parent at 2 becomes
// a local 3.
TEST(Singleton, ActivateSwitchesOnAndReparentsKeepingWorldPlace) {
    World w;
    Zone* z = Zone::Instance();
    z->GetTransform().SetPosition({5, 0, 0});
    z->GetGameObject().SetActive(false);
    auto& parent = w.runtime.CreateObject("Parent");
    parent.GetTransform().SetPosition({2, 0, 0});
    EXPECT_EQ(Zone::Activate(&parent), z);
    EXPECT_TRUE(z->GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(z->GetTransform().GetPosition(), glm::vec3(5, 0, 0));
    EXPECT_EQ(z->GetTransform().GetLocalPosition(), glm::vec3(3, 0, 0));
}

TEST(Singleton, ActivationEventsInOrderAndOnlyWithSubscribers) {
    World w;
    Zone* z = Zone::Instance();  // no subscribers yet: nothing to observe, nothing breaks
    std::vector<std::string> seen;
    Engine::Delegate<bool, std::type_index> typed = [&](bool on, std::type_index type) {
        seen.push_back(std::string("typed ") + (on ? "on " : "off ") + (type == typeid(Zone) ? "Zone" : "?"));
    };
    Engine::Delegate<bool> plain = [&](bool on) { seen.push_back(std::string("plain ") + (on ? "on" : "off")); };
    // The events are static and outlive this test, while both handlers write to the local `seen`.
    // They have to be removed below, or a later activation would call them with a dead reference.
    Zone::onActivated += typed;
    Zone::OnActivated += plain;
    z->GetGameObject().SetActive(false);
    z->GetGameObject().SetActive(true);
    Zone::onActivated -= typed;
    Zone::OnActivated -= plain;
    EXPECT_EQ(seen, (std::vector<std::string>{"typed off Zone", "plain off", "typed on Zone", "plain on"}));
}

// Loading the scene again destroys the Zone, and the next lookup makes exactly one new one. The
// old and new pointers are not compared, since a new object may get the freed address.
TEST(Singleton, DestroyedWithItsSceneOrClearedOnQuitMeansAFreshLookup) {
    World w;
    Zone* before = Zone::Instance();
    w.runtime.LoadScene(0);
    EXPECT_FALSE(Zone::IsAwake());
    Zone* after = Zone::Instance();
    EXPECT_NE(after, nullptr);
    EXPECT_EQ(w.runtime.FindObjectsOfType<Zone>().size(), 1u);
    (void)before;

    w.runtime.Quit();
    EXPECT_FALSE(Zone::IsAwake());
    // An instance can also be set by hand, and the lookup then returns it even after Quit().
    Zone::SetInstance(after);
    EXPECT_EQ(Zone::Instance(), after);
}

// A miss gives null and leaves the scene unchanged. It is not remembered either: the component
// added afterwards is found by the next call.
TEST(SingletonMono, FindsButNeverCreates) {
    World w;
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(w.runtime.FindObjectsOfType<Service>().size(), 0u);

    auto& s = w.runtime.CreateObject("Services").AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), &s);

    // After a scene change the new scene's object is found.
    w.runtime.LoadScene(0);
    EXPECT_EQ(Service::Instance(), nullptr);
    auto& again = w.runtime.CreateObject("Services").AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), &again);
}

// The balancing tool plays a career per thread: each thread's runtime is current there only, and the
// singletons each thread finds are its own runtime's, while both runtimes live.
TEST(Singleton, EachThreadHasItsOwnCurrentRuntimeAndInstances) {
    TRIMLINE_SKIP_ON_WEB("threads");
    World here;
    auto& mine = here.runtime.CreateObject("Services").AddComponent<Service>();
    Zone* myZone = Zone::Instance();
    ASSERT_NE(myZone, nullptr);

    Engine::Runtime* thereCurrent = nullptr;
    Engine::Runtime* thereRuntime = nullptr;
    Service* thereService = nullptr;
    Service* thereFound = nullptr;
    Zone* thereZone = nullptr;
    // Starts as a non-null value, so the null check after the join proves that the new thread
    // wrote it.
    Engine::Runtime* currentAtStart = &here.runtime;
    // The second World dies with the lambda, so what the thread stores is only compared later and
    // never dereferenced. The join makes these plain variables readable without a lock.
    std::thread other([&] {
        currentAtStart = Engine::Runtime::Current();
        World there;
        thereRuntime = &there.runtime;
        thereService = &there.runtime.CreateObject("Services").AddComponent<Service>();
        thereFound = Service::Instance();
        thereZone = Zone::Instance();
        thereCurrent = Engine::Runtime::Current();
    });
    other.join();
    EXPECT_EQ(currentAtStart, nullptr) << "a new thread has no runtime until it makes one";
    EXPECT_EQ(thereCurrent, thereRuntime);
    EXPECT_EQ(thereFound, thereService);
    EXPECT_NE(thereZone, myZone);
    // The other runtime has come and gone by now, and this thread's runtime and instances must be
    // untouched by it.
    EXPECT_EQ(Engine::Runtime::Current(), &here.runtime);
    EXPECT_EQ(Service::Instance(), &mine);
    EXPECT_EQ(Zone::Instance(), myZone);
}

}  // namespace
