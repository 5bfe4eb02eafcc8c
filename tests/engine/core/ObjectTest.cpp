#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/epsilon.hpp>

#include "TestSupport.hpp"

using namespace Engine;
using TestSupport::Recorder;
using TestSupport::World;

namespace {

void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z;
}

TEST(Objects, ActiveFlagsReachTheWholeSubtree) {
    World w;
    std::vector<std::string> j;
    auto& parent = w.runtime.CreateObject("parent");
    auto& child = w.runtime.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Recorder>(&j, "c");
    parent.SetActive(false);
    EXPECT_TRUE(child.IsActiveSelf());
    EXPECT_FALSE(child.IsActiveInHierarchy());
    child.SetActive(false);
    parent.SetActive(true);
    EXPECT_FALSE(child.IsActiveInHierarchy());
    child.SetActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST(Objects, AwakeWaitsUntilTheObjectIsFirstActive) {
    World w;
    std::vector<std::string> j;
    auto& o = w.runtime.CreateObject("o");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>(&j, "r");
    r.SetEnabled(false);
    EXPECT_TRUE(j.empty());
    o.SetActive(true);
    EXPECT_EQ(j, std::vector<std::string>{"r.Awake"});  // disabled: no OnEnable, no Start
    w.Step(0.0);
    r.SetEnabled(true);
    w.Step(0.02);
    EXPECT_EQ(j, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update",
                                         "r.LateUpdate"}));
}

TEST(Objects, LocalAndWorldPlacement) {
    World w;
    auto& parent = w.runtime.CreateObject("parent");
    Transform& p = parent.GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    auto& child = w.runtime.CreateObject("child", &p);
    Transform& c = child.GetTransform();
    c.SetLocalPosition({0, 0, 1});
    ExpectVec(c.GetPosition(), {12, 0, 0});  // forward of a 90° yaw is +x, scaled by 2
    ExpectVec(c.Forward(), {1, 0, 0});
    ExpectVec(p.InverseTransformPoint(c.GetPosition()), {0, 0, 1});

    c.SetParent(nullptr, true);  // keeps the world placement
    ExpectVec(c.GetLocalPosition(), {12, 0, 0});
    ExpectVec(c.GetLocalScale(), {2, 2, 2});
    c.SetParent(&p, false);  // keeps the local values
    ExpectVec(c.GetLocalPosition(), {12, 0, 0});
    ExpectVec(c.GetPosition(), {10, 0, -24});
}

// World matrices are kept from one read to the next; every change of a transform or of one above it,
// by any route, must show in the next read, to the last bit of what a fresh walk up the chain gives.
TEST(Objects, WorldPlacementFollowsEveryChangeAbove) {
    struct Case {
        const char* name;
        std::function<void(Transform& top, Transform& middle, Transform& other)> change;
    };
    const Case cases[] = {
        {"top moved", [](Transform& t, Transform&, Transform&) { t.SetLocalPosition({1, 2, 3}); }},
        {"top turned", [](Transform& t, Transform&, Transform&) { t.SetLocalEulerAngles({0, 30, 10}); }},
        {"top scaled", [](Transform& t, Transform&, Transform&) { t.SetLocalScale({2, 1, 3}); }},
        {"middle placed", [](Transform&, Transform& m, Transform&) { m.SetPosition({-4, 0, 9}); }},
        {"middle turned", [](Transform&, Transform& m, Transform&) { m.SetEulerAngles({20, 0, 0}); }},
        {"middle translated", [](Transform&, Transform& m, Transform&) { m.Translate({0, 5, 0}); }},
        {"middle looks at a point", [](Transform&, Transform& m, Transform&) { m.LookAt({3, 1, -2}); }},
        {"middle moved, world kept", [](Transform&, Transform& m, Transform& o) { m.SetParent(&o, true); }},
        {"middle moved, local kept", [](Transform&, Transform& m, Transform& o) { m.SetParent(&o, false); }},
        {"middle to the root", [](Transform&, Transform& m, Transform&) { m.SetParent(nullptr, false); }},
    };
    const auto fresh = [](const Transform& t) {
        glm::mat4 m = t.LocalMatrix();
        for (const Transform* p = t.GetParent(); p; p = p->GetParent()) m = p->LocalMatrix() * m;
        return m;
    };
    for (const Case& c : cases) {
        World w;
        Transform& top = w.runtime.CreateObject("top").GetTransform();
        Transform& middle = w.runtime.CreateObject("middle", &top).GetTransform();
        Transform& leaf = w.runtime.CreateObject("leaf", &middle).GetTransform();
        Transform& other = w.runtime.CreateObject("other").GetTransform();
        top.SetPosition({5, 0, 0});
        top.SetEulerAngles({0, 90, 0});
        middle.SetLocalPosition({0, 0, 2});
        middle.SetLocalScale({1.5f, 1.5f, 1.5f});
        leaf.SetLocalPosition({1, 1, 1});
        other.SetPosition({0, -3, 7});
        other.SetEulerAngles({0, 0, 45});
        // Read once, so that the values are kept.
        (void)leaf.GetPosition();
        (void)leaf.InverseTransformPoint({0, 0, 0});
        (void)middle.WorldToLocalMatrix();

        c.change(top, middle, other);
        EXPECT_EQ(leaf.LocalToWorldMatrix(), fresh(leaf)) << c.name;
        EXPECT_EQ(leaf.WorldToLocalMatrix(), glm::inverse(fresh(leaf))) << c.name;
        EXPECT_EQ(middle.LocalToWorldMatrix(), fresh(middle)) << c.name;
        const glm::vec3 placed(fresh(middle) * glm::vec4(leaf.GetLocalPosition(), 1.0f));
        EXPECT_EQ(leaf.GetPosition(), placed) << c.name;
        // A child placed in the world after the change lands where it was asked to.
        leaf.SetPosition({2, 2, 2});
        ExpectVec(glm::vec3(fresh(leaf)[3]), {2, 2, 2});
    }
}

TEST(Objects, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {10, 20, 30}, {350, 180, 45}, {90, 0, 0}};
    for (const auto& e : cases) {
        const glm::quat q = Transform::FromEuler(e);
        const glm::quat back = Transform::FromEuler(Transform::ToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Applied z, then x, then y: pitching 90° turns forward straight down.
    ExpectVec(Transform::FromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
}

TEST(Objects, WeakReferencesReadEmptyAfterDestruction) {
    World w;
    std::vector<std::string> j;
    auto& parent = w.runtime.CreateObject("parent");
    auto& child = w.runtime.CreateObject("child", &parent.GetTransform());
    auto& r = child.AddComponent<Recorder>(&j, "c");
    Ref<GameObject> refParent = &parent, refChild = &child;
    Ref<Recorder> refComp = &r;

    w.Step(0.0);
    // Inside a frame the removal waits for the frame's removal point.
    struct Killer : Component {
        Ref<GameObject> victim;
        bool seenAlive = false;
        void Update() override {
            if (!victim) return;
            GetRuntime().Destroy(*victim);
            seenAlive = static_cast<bool>(victim);
        }
    };
    auto& killer = w.runtime.CreateObject("killer").AddComponent<Killer>();
    killer.victim = &parent;
    w.Step(0.02);
    EXPECT_TRUE(killer.seenAlive);
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refComp);
    EXPECT_EQ(refComp.Get(), nullptr);
    EXPECT_EQ(std::count(j.begin(), j.end(), "c.OnDestroy"), 1);
    EXPECT_EQ(w.runtime.Find("child", true), nullptr);
}

// A reference may be taken for the first time after its object was destroyed (it lingers in memory until
// the frame's removal point): it reads empty from the start, and a copy of a destroyed object's template
// lives on its own.
TEST(Objects, AReferenceTakenAfterDestructionReadsEmpty) {
    World w;
    w.runtime.GetRegistry().Register<Recorder>();
    auto& t = w.runtime.CreateTemplate("T");
    t.AddComponent<Recorder>();
    struct Killer : Component {
        GameObject* victim = nullptr;
        Recorder* victimPart = nullptr;
        Ref<GameObject> lateObject;
        Ref<Recorder> lateComponent;
        Ref<Transform> lateTransform;
        void Update() override {
            if (!victim) return;
            GetRuntime().Destroy(*victim);
            lateObject = victim;
            lateComponent = victimPart;
            lateTransform = &victim->GetTransform();
            victim = nullptr;
        }
    };
    GameObject& first = w.runtime.Instantiate(t);
    GameObject& second = w.runtime.Instantiate(t);
    auto& killer = w.runtime.CreateObject("killer").AddComponent<Killer>();
    killer.victim = &first;
    killer.victimPart = first.GetComponent<Recorder>();
    w.Step(0.0);
    w.Step(0.02);
    EXPECT_EQ(killer.lateObject.Get(), nullptr);
    EXPECT_EQ(killer.lateComponent.Get(), nullptr);
    EXPECT_EQ(killer.lateTransform.Get(), nullptr);
    EXPECT_TRUE(second.IsAlive());
    EXPECT_TRUE(second.GetComponent<Recorder>()->IsAlive());
    EXPECT_TRUE(Ref<GameObject>(&t));
}

TEST(Objects, DestroyingAComponentLeavesItsObject) {
    World w;
    std::vector<std::string> j;
    auto& o = w.runtime.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(&j, "r");
    Ref<Recorder> ref = &r;
    w.runtime.Destroy(r);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(o.IsAlive());
    EXPECT_EQ(j, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
}

TEST(Objects, TemplatesAreCopiedWithCloneNamesAndInnerReferences) {
    World w;
    w.runtime.GetRegistry().Register<Recorder>();
    std::vector<std::string> j;
    auto& outside = w.runtime.CreateObject("outside");
    auto& t = w.runtime.CreateTemplate("Hair");
    t.SetTag("Hair");
    auto& tip = w.runtime.CreateObject("Tip", &t.GetTransform());
    tip.GetTransform().SetLocalPosition({0, 1, 0});
    auto& root = t.AddComponent<Recorder>(&j, "root");
    auto& inner = tip.AddComponent<Recorder>(&j, "tip");
    root.target = &tip;
    root.peer = &inner;
    inner.target = &outside;
    root.value = 7;
    EXPECT_TRUE(j.empty());  // templates never run
    EXPECT_EQ(w.runtime.FindObjectOfType<Recorder>(), nullptr);

    auto& holder = w.runtime.CreateObject("holder");
    holder.GetTransform().SetPosition({0, 0, 5});
    GameObject& copy = w.runtime.Instantiate(t, &holder.GetTransform());
    EXPECT_EQ(copy.GetName(), "Hair(Clone)");
    EXPECT_EQ(copy.GetTag(), "Hair");
    auto* copyRoot = copy.GetComponent<Recorder>();
    ASSERT_NE(copyRoot, nullptr);
    EXPECT_NE(copyRoot, &root);
    EXPECT_EQ(copyRoot->value, 7);
    Transform* copyTip = copy.GetTransform().Find("Tip");
    ASSERT_NE(copyTip, nullptr);
    EXPECT_EQ(copyRoot->target.Get(), &copyTip->GetGameObject());           // inside: re-pointed
    EXPECT_EQ(copyRoot->peer.Get(), copyTip->GetGameObject().GetComponent<Recorder>());
    EXPECT_EQ(copyTip->GetGameObject().GetComponent<Recorder>()->target.Get(), &outside);  // outside: kept
    ExpectVec(copyTip->GetPosition(), {0, 1, 5});
    EXPECT_EQ(j, (std::vector<std::string>{"root.Awake", "root.OnEnable", "tip.Awake", "tip.OnEnable"}));
}

// Past a few dozen objects the copy's map of originals to copies is searched another way; every inner
// reference must still land in its own copy, and a second copy must not reuse the first one's pairs.
TEST(Objects, LargeTemplatesKeepInnerReferencesInEachCopy) {
    World w;
    w.runtime.GetRegistry().Register<Recorder>();
    auto& t = w.runtime.CreateTemplate("Row");
    constexpr int count = 80;
    std::vector<Recorder*> originals;
    for (int i = 0; i < count; ++i) {
        auto& o = w.runtime.CreateObject("Cell" + std::to_string(i), &t.GetTransform());
        auto& r = o.AddComponent<Recorder>();
        r.value = i;
        originals.push_back(&r);
    }
    for (int i = 0; i < count; ++i) {
        originals[i]->target = &originals[(i + 1) % count]->GetGameObject();
        originals[i]->peer = originals[(i + count - 1) % count];
    }
    for (int copyNumber = 0; copyNumber < 2; ++copyNumber) {
        GameObject& copy = w.runtime.Instantiate(t);
        ASSERT_EQ(copy.GetTransform().GetChildCount(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            GameObject& cell = copy.GetTransform().GetChild(i)->GetGameObject();
            auto* r = cell.GetComponent<Recorder>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->value, i);
            EXPECT_EQ(r->target.Get(), &copy.GetTransform().GetChild((i + 1) % count)->GetGameObject()) << i;
            EXPECT_EQ(r->peer.Get(),
                      copy.GetTransform().GetChild((i + count - 1) % count)->GetGameObject().GetComponent<Recorder>())
                << i;
        }
    }
}

// A level cleared outside a frame frees its objects a few dozen at a time, long before the next frame
// runs the Starts still waiting: none of the freed components may be started (or even looked at), not
// even once new components have taken their memory; the survivors start in the order they were
// enabled, and the count of objects stays right throughout.
TEST(Objects, ComponentsFreedBeforeTheirStartAreNeverStarted) {
    World w;
    std::vector<std::string> j;
    constexpr int count = 300;
    std::vector<GameObject*> objects;
    for (int i = 0; i < count; ++i) {
        auto& o = w.runtime.CreateObject("o" + std::to_string(i));
        o.AddComponent<Recorder>(&j, std::to_string(i));
        objects.push_back(&o);
    }
    // Switched off and on before their Start, so that they wait in two places: 10 is kept, 12 is not.
    for (int i : {10, 12}) {
        objects[i]->SetActive(false);
        objects[i]->SetActive(true);
    }
    const std::size_t before = w.runtime.ObjectCount();
    std::vector<std::string> expected;
    int destroyed = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 3) {
            expected.push_back(std::to_string(i) + ".Start");
            continue;
        }
        w.runtime.Destroy(*objects[i]);
        ++destroyed;
        EXPECT_EQ(w.runtime.ObjectCount(), before - destroyed) << i;
    }
    // New objects take the freed memory: they start after the survivors, each once.
    for (int i = 0; i < 50; ++i) {
        w.runtime.CreateObject("n").AddComponent<Recorder>(&j, "n" + std::to_string(i));
        expected.push_back("n" + std::to_string(i) + ".Start");
    }
    j.clear();
    w.Step(0.0);
    std::vector<std::string> starts;
    for (const std::string& entry : j)
        if (entry.ends_with(".Start")) starts.push_back(entry);
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(w.runtime.ObjectCount(), before - destroyed + 50);
}

struct Link {
    Ref<GameObject> to;
    int weight = 0;
    void DescribeFields(FieldVisitor& f) {
        f("to", to);
        f("weight", weight);
    }
};
struct Weights {
    std::vector<float> values;
    std::string label;
    void DescribeFields(FieldVisitor& f) {
        f("values", values);
        f("label", label);
    }
};
struct Links : Component {
    std::vector<Link> links;
    Weights weights;
    void DescribeFields(FieldVisitor& f) override {
        f("links", links);
        f("weights", weights);
    }
};

// After a copy only fields that may refer to objects are re-pointed; one inside a record inside a list
// is such a field, and a component whose type is found to hold none the first time is not walked again.
TEST(Objects, CopiesRepointReferencesInsideListsOfRecords) {
    EXPECT_FALSE(Detail::HoldsReferences<int>());
    EXPECT_FALSE(Detail::HoldsReferences<std::string>());
    EXPECT_FALSE(Detail::HoldsReferences<std::vector<glm::vec3>>());
    EXPECT_FALSE(Detail::HoldsReferences<Weights>());
    EXPECT_TRUE(Detail::HoldsReferences<Ref<GameObject>>());
    EXPECT_TRUE(Detail::HoldsReferences<std::vector<Link>>());

    World w;
    w.runtime.GetRegistry().Register<Links>();
    auto& outside = w.runtime.CreateObject("outside");
    auto& t = w.runtime.CreateTemplate("Chain");
    auto& a = w.runtime.CreateObject("A", &t.GetTransform());
    auto& links = t.AddComponent<Links>();
    links.links = {{&a, 1}, {&outside, 2}, {nullptr, 3}};
    links.weights = {{0.5f, 2.0f}, "w"};
    for (int copyNumber = 0; copyNumber < 2; ++copyNumber) {
        GameObject& copy = w.runtime.Instantiate(t);
        auto* c = copy.GetComponent<Links>();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->links.size(), 3u);
        EXPECT_EQ(c->links[0].to.Get(), &copy.GetTransform().GetChild(0)->GetGameObject());
        EXPECT_EQ(c->links[1].to.Get(), &outside);
        EXPECT_EQ(c->links[2].to.Get(), nullptr);
        EXPECT_EQ(c->links[2].weight, 3);
        EXPECT_EQ(c->weights.values, (std::vector<float>{0.5f, 2.0f}));
        EXPECT_EQ(c->weights.label, "w");
    }
}

TEST(Objects, FindFirstActiveOfTypeAndByName) {
    World w;
    auto& a = w.runtime.CreateObject("a");
    a.AddComponent<Recorder>();
    auto& b = w.runtime.CreateObject("b");
    auto& rb = b.AddComponent<Recorder>();
    a.SetActive(false);
    EXPECT_EQ(w.runtime.FindObjectOfType<Recorder>(), &rb);
    EXPECT_EQ(w.runtime.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(w.runtime.FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(w.runtime.Find("a"), nullptr);
    EXPECT_EQ(w.runtime.Find("a", true), &a);
    EXPECT_EQ(w.runtime.Find("b"), &b);
}

}  // namespace
