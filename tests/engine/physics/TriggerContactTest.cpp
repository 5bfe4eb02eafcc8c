/*
 * Checks when trigger contacts begin, whom they are told to and what ends them. The tests place
 * colliders in a World, step it, move or switch something, step again and look at the outcome.
 * Objects made through Sphere or Add carry a ContactLog, so an enter heard by both sides gives two
 * entries in World::log; TakeLog empties it, so that a later check sees new entries only. Some
 * components here switch off or destroy objects from inside the enter callback, to test changes
 * made while a step is still telling its contacts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsTestSupport.hpp"

namespace {

using Engine::Collider2D;
using Engine::ColliderBase;
using Engine::GameObject;
using PhysicsTest::OnceTrigger;
using PhysicsTest::World;
using Log = std::vector<std::string>;

// Moves the collider's object in world space. Contacts follow at the next step, so a test has to
// call Step before it looks at the result.
void MoveTo(ColliderBase& c, const glm::vec3& p) {
    c.GetTransform().SetPosition(p);
}

TEST(TriggerContact, EnterIsToldOnceToBothSidesWhileTheOverlapLasts) {
    World w;
    auto& hair = w.Sphere("Hair", {0, 0, 0}, 0.5f, true);
    auto& tool = w.Sphere("Tool", {0, 0, -5}, 0.5f, false, "Player");
    w.Step();
    // The radii add up to 1, so a distance of 0.9 overlaps.
    MoveTo(tool, {0, 0, -0.9f});
    EXPECT_TRUE(w.log.empty()) << "contacts wait for the physics step";
    w.Step();
    EXPECT_EQ(w.TakeLog(), (Log{"Hair:Tool", "Tool:Hair"}));

    // All these positions stay within 1 of the hair, on both sides of it, so the contact never
    // breaks and no second enter is due.
    for (float z : {-0.6f, -0.2f, 0.3f, 0.9f}) {
        MoveTo(tool, {0, 0, z});
        w.Step();
    }
    w.Step(3);
    EXPECT_TRUE(w.log.empty());
    EXPECT_TRUE(tool.IsTouching(hair));
    EXPECT_TRUE(hair.IsTouching(tool));
}

TEST(TriggerContact, LeavingAndComingBackIsANewEnter) {
    World w;
    auto& hair = w.Sphere("Hair", {0, 0, 0}, 0.5f, true);
    auto& tool = w.Sphere("Tool", {0, 0, 0.5f}, 0.5f, false);
    w.Step();
    EXPECT_EQ(w.TakeLog().size(), 2u);

    // 1.01 is just beyond the radii's sum of 1 and 0.99 just within it, so the contact ends and
    // starts again with very small moves.
    MoveTo(tool, {0, 0, 1.01f});
    w.Step();
    EXPECT_FALSE(tool.IsTouching(hair));
    EXPECT_TRUE(w.log.empty()) << "an ending contact is not told";

    MoveTo(tool, {0, 0, 0.99f});
    w.Step();
    EXPECT_EQ(w.TakeLog(), (Log{"Hair:Tool", "Tool:Hair"}));
}

// Each way of switching a collider off, on either side of the contact: the contact ends at once,
// nothing is told while it is off, and switching it on again while overlapping is a new enter.
TEST(TriggerContact, SwitchingOffEndsContactsAndOnAgainIsANewEnter) {
    enum class Way { Component, Object, Parent };
    for (Way way : {Way::Component, Way::Object, Way::Parent})
        for (bool triggerSide : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "way " << static_cast<int>(way) << ", trigger side " << triggerSide);
            World w;
            auto& hair = w.Sphere("Hair", {0, 0, 0}, 0.5f, true);
            auto& tool = w.Sphere("Tool", {0, 0, 0.2f}, 0.5f, false);
            GameObject& parent = w.runtime.CreateObject("Parent");
            ColliderBase& target = triggerSide ? static_cast<ColliderBase&>(hair) : tool;
            // The target gets the parent in all three ways, so the rows differ only in what is
            // switched off.
            target.GetTransform().SetParent(&parent.GetTransform());
            w.Step();
            ASSERT_EQ(w.TakeLog().size(), 2u);

            auto set = [&](bool on) {
                if (way == Way::Component)
                    target.SetEnabled(on);
                if (way == Way::Object)
                    target.GetGameObject().SetActive(on);
                if (way == Way::Parent)
                    parent.SetActive(on);
            };
            set(false);
            // Asked before any step: switching off has to drop the contact right away, on both
            // sides, rather than at the next step.
            EXPECT_FALSE(hair.IsTouching(tool));
            EXPECT_EQ(hair.GetContactCount() + tool.GetContactCount(), 0u);
            w.Step(2);
            EXPECT_TRUE(w.log.empty());

            set(true);
            w.Step();
            EXPECT_EQ(w.TakeLog(), (Log{"Hair:Tool", "Tool:Hair"}));
            // A further step without a change shows that the renewed contact is again told once
            // and not at every step.
            w.Step();
            EXPECT_TRUE(w.log.empty());
        }
}

TEST(TriggerContact, ASwitchedOffTriggerReportsNothing) {
    World w;
    auto& disabled = w.Sphere("Disabled", {0, 0, 0}, 0.5f, true);
    disabled.SetEnabled(false);
    auto& inactive = w.Sphere("Inactive", {0, 0, 1}, 0.5f, true);
    inactive.GetGameObject().SetActive(false);
    auto& tool = w.Sphere("Tool", {0, 0, -3}, 0.5f, false, "Player");
    // The sweep passes through both triggers, at z = 0 and z = 1, in steps well below their size,
    // so neither is jumped over.
    for (float z = -3.0f; z <= 3.0f; z += 0.25f) {
        MoveTo(tool, {0, 0, z});
        w.Step();
    }
    EXPECT_TRUE(w.log.empty());
    // Switched-off colliders are not counted, by component or by object, which leaves the tool
    // alone.
    EXPECT_EQ(w.Physics().GetColliderCount(), 1u);
}

TEST(TriggerContact, TriggersThatSwitchThemselvesOffReportOncePerCopy) {
    World w;
    Log reports;
    std::vector<OnceTrigger*> volumes;
    // The volumes are 1 apart with radius 0.3, so the 0.25 steps of the sweeps stop inside each
    // one, and volumes touched one after another give the reports a fixed order.
    for (int i = 0; i < 5; ++i) {
        auto& c = w.Sphere("Hair" + std::to_string(i), {0, 0, static_cast<float>(i)}, 0.3f, true);
        volumes.push_back(&c.GetGameObject().AddComponent<OnceTrigger>());
        volumes.back()->log = &reports;
    }
    // Someone other than the player passes first: the volumes ignore it and stay on.
    auto& stranger = w.Sphere("Stranger", {0, 0, -1}, 0.3f, false);
    auto& tool = w.Sphere("Tool", {0, 0, -1}, 0.3f, false, "Player");
    // The tool was created on the stranger's path. It is moved 5 to the side before the first
    // step, so the volumes do not meet a player during the stranger's pass.
    MoveTo(tool, {5, 0, -1});
    for (float z = -1.0f; z <= 5.0f; z += 0.25f) {
        MoveTo(stranger, {0, 0, z});
        w.Step();
    }
    EXPECT_TRUE(reports.empty());
    for (auto* v : volumes)
        EXPECT_TRUE(v->GetComponent<ColliderBase>()->IsEnabled());

    // The player sweeps forward and back again.
    for (int pass = 0; pass < 2; ++pass)
        for (float t = -1.0f; t <= 5.0f; t += 0.25f) {
            // The second pass runs from 4 - (-1) = 5 back down to -1, over the same volumes.
            MoveTo(tool, {0, 0, pass == 0 ? t : 4.0f - t});
            w.Step();
        }
    // The order is that of the forward pass; the way back adds nothing, because each volume
    // switched its collider off at its first report.
    EXPECT_EQ(reports, (Log{"Hair0", "Hair1", "Hair2", "Hair3", "Hair4"}));
    for (auto* v : volumes) {
        EXPECT_EQ(v->reports, 1);
        EXPECT_FALSE(v->GetComponent<ColliderBase>()->IsEnabled());
    }
    EXPECT_EQ(tool.GetContactCount(), 0u);
}

// Switches off another volume's collider when the player arrives, and a spare one on.
class SwitchOffOther final : public Engine::Component {
public:
    // Both references are looked up at each callback, and an empty one is skipped.
    Engine::Ref<ColliderBase> other;
    Engine::Ref<ColliderBase> spare;

protected:
    // Reacts to whatever collider enters, with no check of its tag.
    void OnTriggerEnter(Engine::Collider&) override {
        if (ColliderBase* c = other.Get())
            c->SetEnabled(false);
        if (ColliderBase* c = spare.Get())
            c->SetEnabled(true);
    }
};

// A and B both overlap the tool after its move, each 0.25 away, so one step finds two contacts.
// The callback of the first one told switches off the other trigger, whose contact must then be
// dropped although the step had already found it.
TEST(TriggerContact, AContactEndedByAnEarlierCallbackOfTheSameStepIsNotTold) {
    World w;
    auto& a = w.Sphere("A", {0, 0, 0}, 0.5f, true);
    auto& b = w.Sphere("B", {0, 0, 0.5f}, 0.5f, true);
    // Switched on meanwhile, far away: it must not inherit what the switched-off one left.
    auto& spare = w.Sphere("Spare", {0, 0, 100}, 0.5f, true);
    // Spare begins switched off so that the callback can switch it on in the middle of the step.
    spare.SetEnabled(false);
    // Each volume is given the other as its target, so the test works whichever is told first.
    for (auto [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        auto& s = self->GetGameObject().AddComponent<SwitchOffOther>();
        s.other = other;
        s.spare = &spare;
    }
    auto& tool = w.Sphere("Tool", {0, 0, -5}, 0.5f, false);
    w.Step();
    MoveTo(tool, {0, 0, 0.25f});
    w.Step();
    // Whichever of the two was told first switched the other off before its turn.
    const Log log = w.TakeLog();
    ASSERT_EQ(log.size(), 2u);
    // Two entries are one contact told to both sides. Which trigger comes first is left open, so
    // either pair is accepted.
    EXPECT_TRUE((log == Log{"A:Tool", "Tool:A"}) || (log == Log{"B:Tool", "Tool:B"})) << log[0];
    EXPECT_EQ(tool.GetContactCount(), 1u);
}

// Destroys an object when its own collider's contact starts.
class DestroyOnContact final : public Engine::Component {
public:
    Engine::Ref<GameObject> victim;

protected:
    // The victim may be the object this runs on, the other side of the contact, or already gone,
    // in which case Get gives null and nothing happens.
    void OnTriggerEnter(Engine::Collider&) override {
        if (GameObject* v = victim.Get())
            GetRuntime().Destroy(*v);
    }
};

// Covers three moments of destruction: between steps, from a callback within a frame, and from a
// callback of a step run by hand. Destroy takes effect at once outside a frame but waits for the
// frame's end inside one, so the number of contacts told differs.
TEST(TriggerContact, DestroyingAnObjectMidContactEndsItsContacts) {
    {
        SCOPED_TRACE("destroyed between steps");
        World w;
        auto& hair = w.Sphere("Hair", {0, 0, 0}, 0.5f, true);
        auto& tool = w.Sphere("Tool", {0, 0, 0.2f}, 0.5f, false);
        w.Step();
        ASSERT_EQ(w.TakeLog().size(), 2u);
        w.runtime.Destroy(hair.GetGameObject());
        // No step has run since Destroy, so the surviving side has to lose the contact as part of
        // the destruction itself.
        EXPECT_EQ(tool.GetContactCount(), 0u);
        MoveTo(tool, {0, 0, -0.2f});
        w.Step(2);
        EXPECT_TRUE(w.log.empty());
    }
    for (bool destroyTool : {true, false}) {
        SCOPED_TRACE(destroyTool ? "the trigger destroys the tool" : "the trigger destroys itself");
        World w;
        auto& first = w.Sphere("First", {0, 0, 0}, 0.5f, true);
        auto& second = w.Sphere("Second", {0, 0, 0.4f}, 0.5f, true);
        auto& tool = w.Sphere("Tool", {0, 0, -5}, 0.5f, false);
        // Either both triggers aim at the shared tool, which is then destroyed twice in one frame,
        // or each aims at its own object.
        for (auto* t : {&first, &second})
            t->GetGameObject().AddComponent<DestroyOnContact>().victim =
                destroyTool ? &tool.GetGameObject() : &t->GetGameObject();
        w.Step();
        MoveTo(tool, {0, 0, 0.2f});
        w.Step();
        // Destruction inside a frame waits for its end, so both contacts of the step were told.
        EXPECT_EQ(w.TakeLog().size(), 4u);
        w.Step(3);
        EXPECT_TRUE(w.log.empty());
        EXPECT_EQ(w.Physics().GetContactCount(), 0u);
        // With the tool gone the two triggers remain; with both triggers gone only the tool does.
        EXPECT_EQ(w.Physics().GetColliderCount(), destroyTool ? 2u : 1u);
    }
    {
        SCOPED_TRACE("a step run outside a frame, where destruction is immediate");
        World w;
        auto& first = w.Sphere("First", {0, 0, 0}, 0.5f, true);
        auto& second = w.Sphere("Second", {0, 0, 0.4f}, 0.5f, true);
        auto& tool = w.Sphere("Tool", {0, 0, 0.2f}, 0.5f, false);
        for (auto* t : {&first, &second})
            t->GetGameObject().AddComponent<DestroyOnContact>().victim = &tool.GetGameObject();
        // Called directly instead of through World::Step, so no frame is running and Destroy acts
        // inside the callback.
        w.Physics().Step();
        // The first trigger told destroyed the tool at once: its other contact ended untold.
        EXPECT_EQ(w.TakeLog().size(), 1u);
        EXPECT_EQ(w.Physics().GetContactCount(), 0u);
        w.Step();
        EXPECT_TRUE(w.log.empty());
    }
}

// The table gives the rule for a pair: at least one side is a trigger, and at least one side is a
// solid or a dynamic trigger. Two plain triggers therefore ignore each other, and colliders of one
// object make no contact.
TEST(TriggerContact, PairsNeedATriggerAndOneSideOnTheMove) {
    struct Kind {
        bool trigger;
        bool dynamic;
    };
    const Kind solid{false, false}, plain{true, false}, dynamic{true, true};
    struct Case {
        const char* name;
        Kind a, b;
        bool sameObject;
        bool touch;
    };
    const Case cases[] = {
        {"plain trigger and solid", plain, solid, false, true},
        {"two solids", solid, solid, false, false},
        {"two plain triggers", plain, plain, false, false},
        {"plain and dynamic trigger", plain, dynamic, false, true},
        {"two dynamic triggers", dynamic, dynamic, false, true},
        {"dynamic trigger and solid", dynamic, solid, false, true},
        {"trigger and solid on one object", plain, solid, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& a = w.Sphere("A", {0, 0, 0}, 0.5f, c.a.trigger);
        a.SetDynamic(c.a.dynamic);
        Engine::SphereCollider* b;
        if (c.sameObject) {
            // This collider shares the first one's object and position, so the two overlap from
            // the start and moving B apart is not possible.
            b = &a.GetGameObject().AddComponent<Engine::SphereCollider>();
            b->SetTrigger(c.b.trigger);
        } else {
            // B starts out of reach, so the contact can begin only after both kinds are set and
            // one step has passed.
            b = &w.Sphere("B", {0, 0, 3}, 0.5f, c.b.trigger);
        }
        b->SetDynamic(c.b.dynamic);
        w.Step();
        if (!c.sameObject)
            MoveTo(*b, {0, 0, 0.5f});
        w.Step();
        EXPECT_EQ(a.IsTouching(*b), c.touch);
        // One contact gives an entry for each side, hence 2, and no contact leaves the log empty.
        EXPECT_EQ(w.TakeLog().size(), c.touch ? 2u : 0u);
    }
}

// The two swap roles without moving: hair turns solid, which ends the contact, then the tool
// becomes the trigger, which starts a new one.
TEST(TriggerContact, ChangingAColliderKindCountsFromTheNextStep) {
    World w;
    auto& hair = w.Sphere("Hair", {0, 0, 0}, 0.5f, true);
    auto& tool = w.Sphere("Tool", {0, 0, 0.5f}, 0.5f, false);
    w.Step();
    w.TakeLog();
    hair.SetTrigger(false);
    w.Step();
    EXPECT_FALSE(hair.IsTouching(tool)) << "two solids do not touch";
    tool.SetTrigger(true);
    tool.SetDynamic(true);
    w.Step();
    // The tool is now named first, where a contact with hair as the trigger gives Hair:Tool first.
    EXPECT_EQ(w.TakeLog(), (Log{"Tool:Hair", "Hair:Tool"})) << "the trigger's object is told first";
}

// Each way brings the gate from 20 away into reach of the resting tool, and in several of them the
// gate's own local position is not touched. A world that watched only direct moves would miss
// those contacts.
TEST(TriggerContact, TriggersThatMoveAreFoundWhereverTheMoveCameFrom) {
    enum class Move { Itself, Parent, Reparent, Grow, Recentre };
    for (Move move : {Move::Itself, Move::Parent, Move::Reparent, Move::Grow, Move::Recentre}) {
        SCOPED_TRACE(static_cast<int>(move));
        World w;
        GameObject& road = w.runtime.CreateObject("Road");
        GameObject& elsewhere = w.runtime.CreateObject("Elsewhere");
        elsewhere.GetTransform().SetPosition({0, 0, 50});
        auto& tool = w.Sphere("Tool", {0, 0, 0}, 0.5f, false, "Player");
        auto& gate = w.Sphere("Gate", {0, 0, 20}, 0.5f, true);
        gate.GetTransform().SetParent(&road.GetTransform());
        // Steps with the gate at rest come first, so that the change below is made to a collider
        // the world already knows as standing still.
        w.Step(2);
        ASSERT_TRUE(w.log.empty());

        switch (move) {
            case Move::Itself:
                MoveTo(gate, {0, 0, 0.5f});
                break;
            case Move::Parent:
                // The gate is at 20 under the road, so moving the road to -19.5 puts it at 0.5.
                road.GetTransform().SetPosition({0, 0, -19.5f});
                break;
            case Move::Reparent:
                elsewhere.GetTransform().SetPosition({0, 0, -19.5f});
                // Passing false keeps the local position of 20, which under the new parent at
                // -19.5 comes to 0.5. Keeping the world position would leave the gate out of
                // reach.
                gate.GetTransform().SetParent(&elsewhere.GetTransform(), false);
                break;
            case Move::Grow:
                // 19.6 plus the tool's 0.5 is 20.1, just more than the distance of 20.
                gate.SetRadius(19.6f);
                break;
            case Move::Recentre:
                // Only the collider's centre shifts, to 20 - 19.5 = 0.5 in the world, while the
                // object stays where it is.
                gate.SetCenter({0, 0, -19.5f});
                break;
        }
        w.Step();
        EXPECT_EQ(w.TakeLog(), (Log{"Gate:Tool", "Tool:Gate"}));
        EXPECT_TRUE(gate.IsTouching(tool));
    }
}

// Drags a picker along a row of three cells and records which of them raise TriggerStay at each
// step. The cells are 100 wide with centres 100 apart, so they share edges at 50 and 150 in canvas
// units.
TEST(TriggerContact, StayIsRaisedAtEveryStepForEveryTouchedCollider) {
    World w;
    GameObject& canvas = w.runtime.CreateObject("Canvas");
    canvas.GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    std::vector<Engine::BoxCollider2D*> cells;
    for (int i = 0; i < 3; ++i) {
        GameObject& cell = w.runtime.CreateObject("x" + std::to_string(i + 2), &canvas.GetTransform());
        cell.GetTransform().SetLocalPosition({100.0f * static_cast<float>(i), 0, 0});
        auto& box = cell.AddComponent<Engine::BoxCollider2D>();
        box.SetTrigger(true);
        box.SetSize({100, 50});
        cells.push_back(&box);
    }
    GameObject& picker = w.runtime.CreateObject("Picker", &canvas.GetTransform());
    auto& pick = picker.AddComponent<Engine::BoxCollider2D>();
    pick.SetSize({10, 10});
    // One list per step: the callback writes to the last list, and a new one is opened after each
    // step. The list opened after the final step stays empty and is removed before comparing.
    std::vector<Log> readings(1);
    pick.TriggerStay.Subscribe([&](Collider2D& cell) { readings.back().push_back(cell.GetName()); });

    // The picker reaches 5 to each side, so at 50 it covers 45 to 55 and lies on both x2 and x3.
    // The repeated 120 checks that stay is raised again when nothing has moved.
    for (float x : {0.0f, 20.0f, 50.0f, 80.0f, 120.0f, 120.0f}) {
        picker.GetTransform().SetLocalPosition({x, 0, 0});
        w.Step();
        readings.emplace_back();
    }
    readings.pop_back();
    const std::vector<Log> expected{{"x2"}, {"x2"}, {"x2", "x3"}, {"x3"}, {"x3"}, {"x3"}};
    EXPECT_EQ(readings, expected);

    std::vector<Collider2D*> touching;
    pick.GetContacts(touching);
    ASSERT_EQ(touching.size(), 1u);
    // cells[1] is the one named x3, since the names start at x2.
    EXPECT_EQ(touching[0], cells[1]);
}

}  // namespace
