/*
 * Runs the physics step on generated scenes and checks which contacts it finds, how many
 * candidates it looks at to find them, and how it copes with extreme coordinates. The first test
 * compares the engine's contacts with an exhaustive check of pairs, carrying the previous step's
 * pairs along to count new ones. The second reads the step statistics while one collider moves
 * past many resting triggers. Contacts are read after a step, since moves and switches are made
 * between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Random.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"

namespace {

using Engine::ColliderBase;
using PhysicsTest::World;
using Pair = std::pair<const ColliderBase*, const ColliderBase*>;

// Both colliders of a contact list each other, so a fixed order makes the two reports one entry in
// the set.
Pair Ordered(const ColliderBase* a, const ColliderBase* b) {
    return a < b ? Pair{a, b} : Pair{b, a};
}

// A pair counts when at least one is a trigger and at least one is on the moving side; a single
// collider may fill both roles. Two resting triggers never count, even when they overlap.
bool MayTouch(const ColliderBase& a, const ColliderBase& b) {
    return (a.IsTrigger() || b.IsTrigger()) && (a.IsOnMovingSide() || b.IsOnMovingSide());
}

// A scene of scattered triggers (a few of them huge, some dynamic) and colliders on the moving side,
// in 3D or flat, stirred for many steps: moves of the moving side at every step, some triggers moved,
// switched off and on or changed in kind. After every step the contacts must be exactly the pairs that
// testing every pair finds, and the enters told exactly the pairs that are new.
TEST(BroadPhase, GivesTheContactsOfTestingEveryPair) {
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "2D" : "3D");
        World w;
        // Fixed seeds make a failing step repeatable.
        Engine::Random rng(flat ? 11 : 5);
        std::vector<ColliderBase*> all;
        std::vector<ColliderBase*> movers;
        auto place = [&](ColliderBase& c, float spread) {
            const glm::vec3 p(rng.Range(-spread, spread), flat ? 0.0f : rng.Range(-3.0f, 3.0f),
                              rng.Range(-spread, spread));
            Engine::Transform& t = c.GetTransform();
            // The flat scene spreads its colliders over x and y and gives each a random z as well,
            // which the 2D contacts have to agree with the 2D shapes about.
            t.SetPosition(flat ? glm::vec3(p.x, p.z, rng.Range(-5.0f, 5.0f)) : p);
        };
        auto make = [&](int i, bool trigger) -> ColliderBase& {
            Engine::GameObject& o = w.runtime.CreateObject((trigger ? "T" : "M") + std::to_string(i));
            o.AddComponent<PhysicsTest::ContactLog>(&w.log);
            // About one trigger in thirty is far larger than the rest, so shapes of very different
            // extent must be handled together.
            const float size =
                (trigger && rng.Range(0, 30) == 0) ? rng.Range(20.0f, 40.0f) : rng.Range(0.2f, 2.0f);
            const bool round = rng.Range(0, 2) == 0;
            ColliderBase* c;
            if (flat) {
                o.GetTransform().SetLocalEulerAngles({0, 0, rng.Range(0.0f, 360.0f)});
                if (round) {
                    auto& d = o.AddComponent<Engine::CircleCollider2D>();
                    d.SetRadius(0.5f * size);
                    c = &d;
                } else {
                    auto& b = o.AddComponent<Engine::BoxCollider2D>();
                    b.SetSize({size, rng.Range(0.2f, 2.0f)});
                    // The offset moves the shape away from its object's origin, so bounds taken
                    // from the object's position alone would miss contacts.
                    b.SetOffset({rng.Range(-0.5f, 0.5f), 0});
                    c = &b;
                }
            } else {
                o.GetTransform().SetLocalEulerAngles(
                    {rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f)});
                o.GetTransform().SetLocalScale({rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f), 1.0f});
                if (round) {
                    auto& s = o.AddComponent<Engine::SphereCollider>();
                    s.SetRadius(0.5f * size);
                    c = &s;
                } else {
                    auto& b = o.AddComponent<Engine::BoxCollider>();
                    b.SetSize({size, rng.Range(0.2f, 2.0f), rng.Range(0.2f, 2.0f)});
                    b.SetCenter({0, rng.Range(-0.5f, 0.5f), 0});
                    c = &b;
                }
            }
            c->SetTrigger(trigger);
            c->SetDynamic(trigger && rng.Range(0, 10) == 0);
            place(*c, 30.0f);
            all.push_back(c);
            return *c;
        };
        // Triggers go in first, so indices 0 to 299 of the list are triggers and 300 to 324 the
        // others. The random picks below rely on this order.
        for (int i = 0; i < 300; ++i)
            make(i, true);
        for (int i = 0; i < 25; ++i)
            movers.push_back(&make(i, false));

        std::set<Pair> previous;
        for (int step = 0; step < 40; ++step) {
            for (ColliderBase* m : movers) {
                Engine::Transform& t = m->GetTransform();
                t.SetPosition(t.GetPosition() + glm::vec3(rng.Range(-2.0f, 2.0f), rng.Range(-2.0f, 2.0f), 0));
            }
            for (int k = 0; k < 5; ++k)
                place(*all[static_cast<std::size_t>(rng.Range(0, 300))], 30.0f);
            for (int k = 0; k < 3; ++k) {
                ColliderBase* c = all[static_cast<std::size_t>(rng.Range(0, 325))];
                c->SetEnabled(!c->IsEnabled());
                // This matters when the same collider is picked twice and goes off and on again
                // within one step: its contacts ended with the switch-off, so those found by the
                // step must count as new.
                if (!c->IsEnabled())
                    std::erase_if(previous, [&](const Pair& p) { return p.first == c || p.second == c; });
            }
            // Happens at steps 3, 10, 17 and so on, changing a trigger's kind while it may already
            // have contacts.
            if (step % 7 == 3) {
                ColliderBase* c = all[static_cast<std::size_t>(rng.Range(0, 300))];
                c->SetDynamic(!c->IsDynamic());
            }
            w.Step();

            std::set<Pair> expected, actual;
            // Shapes are computed once per collider after the step, in the same order as the list,
            // so index i means the same collider in both.
            std::vector<Engine::Physics::WorldShape> shapes;
            for (const ColliderBase* c : all)
                shapes.push_back(c->ComputeWorldShape());
            for (std::size_t i = 0; i < all.size(); ++i) {
                const ColliderBase& a = *all[i];
                std::vector<Engine::Collider*> touched3;
                std::vector<Engine::Collider2D*> touched2;
                if (flat)
                    static_cast<const Engine::Collider2D&>(a).GetContacts(touched2);
                else
                    static_cast<const Engine::Collider&>(a).GetContacts(touched3);
                for (const ColliderBase* b : touched3)
                    actual.insert(Ordered(&a, b));
                for (const ColliderBase* b : touched2)
                    actual.insert(Ordered(&a, b));
                // Starting at i + 1 tests each unordered pair once and never a collider with
                // itself.
                for (std::size_t j = i + 1; j < all.size(); ++j) {
                    const ColliderBase& b = *all[j];
                    if (a.IsActiveAndEnabled() && b.IsActiveAndEnabled() && MayTouch(a, b) &&
                        Engine::Physics::Overlaps(shapes[i], shapes[j]))
                        expected.insert(Ordered(&a, &b));
                }
            }
            // Stops the test at the first mismatch, because later steps build on the pairs kept
            // from this one.
            ASSERT_EQ(actual, expected) << "step " << step;
            std::size_t started = 0;
            for (const Pair& p : expected)
                started += previous.count(p) == 0;
            // Both objects of a pair carry a log, so one new contact gives two entries. Contacts
            // that continue or end must add none.
            EXPECT_EQ(w.TakeLog().size(), 2 * started) << "step " << step;
            previous = std::move(expected);
        }
        // Guards against a scene that has drifted apart, where comparing empty sets would prove
        // nothing.
        EXPECT_GT(previous.size(), 10u) << "the scene should keep some contacts going";
    }
}

// Triggers laid along a road like hairs and one tool running along it: each step looks at a handful
// of candidates, not at every trigger.
// The hairs come after a first, very different trigger fixed the grid's cell size, and a few dozen
// at a time.
TEST(BroadPhase, LooksOnlyNearTheCollidersThatMoved) {
    World w;
    Engine::Random rng(3);
    // Lies well away from the tool and is switched off after one step, so it affects the grid but
    // not the contacts counted later.
    auto& start = w.Sphere("Start", {0, 0, -100}, 50.0f, true);
    auto& tool = w.Sphere("Tool", {0, 0, 0}, 0.3f, false, "Player");
    w.Step();
    start.SetEnabled(false);
    for (int i = 0; i < 2000; ++i) {
        w.Sphere("Hair", {rng.Range(-1.5f, 1.5f), 0, 0.5f * static_cast<float>(i)}, 0.15f, true);
        // Steps after each batch of 50; 2000 divides evenly, so the last batch is also taken in
        // before the measuring starts.
        if (i % 50 == 49)
            w.Step();
    }
    std::size_t told = w.TakeLog().size();
    for (int i = 1; i <= 200; ++i) {
        // The tool weaves between x = -1 and 1 and advances 0.2 per step, reaching z = 40. With
        // hairs every 0.5 units it passes about 80 of the 2000.
        tool.GetTransform().SetPosition(
            {std::sin(0.1f * static_cast<float>(i)), 0, 0.2f * static_cast<float>(i)});
        w.Step();
        const auto& stats = w.Physics().GetLastStepStats();
        // Resting hairs must not be counted as moved, or the work would grow with the number of
        // triggers.
        EXPECT_EQ(stats.moved, 1u);
        EXPECT_LE(stats.candidates, 12u) << "step " << i;
        told += w.TakeLog().size();
    }
    // Makes sure the low candidate counts were not reached by missing the contacts.
    EXPECT_GT(told, 20u);
}

TEST(BroadPhase, FarAwayAndBrokenPlacementsStayCorrect) {
    World w;
    // Near five million, neighbouring floats are 0.5 apart, so the offsets of 1 and 1000 below are
    // still represented exactly.
    const float far = 5e6f;  // beyond the grid's coordinate range at any sensible cell size
    auto& a = w.Sphere("A", {far, 0, 0}, 1, true);
    auto& b = w.Sphere("B", {far + 1, 0, 0}, 1, false);
    auto& c = w.Sphere("C", {far + 1000, 0, 0}, 1, false);
    auto& home = w.Sphere("Home", {0, 0, 0}, 1, true);
    w.Step();
    EXPECT_TRUE(a.IsTouching(b));
    EXPECT_FALSE(a.IsTouching(c));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN position must give no contacts, and it must not leave anything behind that stops the
    // collider from being found once its position is finite again.
    b.GetTransform().SetPosition({nan, 0, 0});
    w.Step();
    EXPECT_EQ(b.GetContactCount(), 0u);
    b.GetTransform().SetPosition({0.5f, 0, 0});
    w.Step();
    EXPECT_TRUE(home.IsTouching(b));
}

}  // namespace
