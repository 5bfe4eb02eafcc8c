/*
 * Checks the overlap geometry at two levels. The first tests call Overlaps on WorldShape values
 * directly, with gaps chosen just inside and just outside the limit. The later ones build real
 * colliders on parented, turned and scaled objects, run a physics step and ask IsTouching, so they
 * also cover the way from transform to world shape. There one side of the pair is made a trigger,
 * since two solid colliders make no contact.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.hpp"
#include "engine/physics/PhysicsTestSupport.hpp"
#include "engine/physics/Shapes.hpp"

namespace {

using Engine::Transform;
using Engine::Physics::Overlaps;
using Engine::Physics::WorldShape;
using PhysicsTest::World;

// Takes degrees, whereas the angle given to WorldShape::Box2D is in radians, hence the
// glm::radians calls in the table below.
glm::quat Euler(float x, float y, float z) {
    return Transform::FromEuler({x, y, z});
}

// Shapes that just touch count as overlapping: two unit spheres 2 apart do, 2.01 apart do not.
TEST(Shapes, OverlapTestsCountTouchingAndSeparateJustBeyond) {
    const glm::quat none(1, 0, 0, 0);
    struct Case {
        const char* name;
        WorldShape a, b;
        bool overlap;
    };
    // Box sizes here are half extents. A box of half extent 1 turned by 45 degrees reaches sqrt(2)
    // = 1.414 along x, so against an unturned one the limit is 2.414: 2.3 overlaps and 2.5 does
    // not. The circles at (1.42, 1.42) are 2.008 apart, just over the sum of their radii, although
    // their bounds still overlap.
    const Case cases[] = {
        {"spheres touching", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({0, 2, 0}, 1), true},
        {"spheres apart", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({0, 2.01f, 0}, 1), false},
        // Beyond a box corner the distance counts, not the bounds: (1.5, 1.5) is 0.707 from the corner.
        {"sphere off a corner", WorldShape::Sphere({1.5f, 1.5f, 0}, 0.7f),
         WorldShape::Box({0, 0, 0}, none, {1, 1, 1}), false},
        {"sphere on a corner", WorldShape::Sphere({1.5f, 1.5f, 0}, 0.72f),
         WorldShape::Box({0, 0, 0}, none, {1, 1, 1}), true},
        {"sphere inside a box", WorldShape::Sphere({0.1f, 0, 0}, 0.1f),
         WorldShape::Box({0, 0, 0}, none, {5, 5, 5}), true},
        {"box turned onto another", WorldShape::Box({2.3f, 0, 0}, Euler(0, 0, 45), {1, 1, 1}),
         WorldShape::Box({0, 0, 0}, none, {1, 1, 1}), true},
        {"box turned away", WorldShape::Box({2.5f, 0, 0}, Euler(0, 0, 45), {1, 1, 1}),
         WorldShape::Box({0, 0, 0}, none, {1, 1, 1}), false},
        {"circles touching", WorldShape::Circle({0, 0}, 1), WorldShape::Circle({2, 0}, 1), true},
        {"circles apart", WorldShape::Circle({0, 0}, 1), WorldShape::Circle({1.42f, 1.42f}, 1), false},
        {"circle off a rectangle corner", WorldShape::Circle({1.5f, 1.5f}, 0.7f),
         WorldShape::Box2D({0, 0}, 0, {1, 1}), false},
        {"diamond onto a rectangle", WorldShape::Box2D({2.3f, 0}, glm::radians(45.0f), {1, 1}),
         WorldShape::Box2D({0, 0}, 0, {1, 1}), true},
        {"diamond clear of a rectangle", WorldShape::Box2D({2.5f, 0}, glm::radians(45.0f), {1, 1}),
         WorldShape::Box2D({0, 0}, 0, {1, 1}), false},
        {"a flat shape and a solid one", WorldShape::Circle({0, 0}, 1), WorldShape::Sphere({0, 0, 0}, 1),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on the order of the arguments, which matters most for mixed
        // pairs such as a sphere and a box.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

// Two thin rods, square in section and turned 45 degrees about their own length, crossing at right
// angles one above the other: no face of either separates them, only the cross of their lengths does.
// The whole arrangement is turned so that this axis is not a world axis either.
TEST(Shapes, BoxesApartOnlyAcrossTheirEdgesAreSeparated) {
    // The same turn is applied to both rotations and to the offset between the rods, so it changes
    // their placement in the world but not the distance between them.
    const glm::quat turn = glm::angleAxis(0.6f, glm::normalize(glm::vec3(1, 2, 3)));
    auto rods = [&](float gap) {
        // This rod is long in x and the other in z, each 2 to either side. Each is rolled about
        // its own length, so that an edge and not a face points at the other rod.
        const WorldShape a = WorldShape::Box({0, 0, 0}, turn * Euler(45, 0, 0), {2, 0.1f, 0.1f});
        const WorldShape b =
            WorldShape::Box(turn * glm::vec3(0, gap, 0), turn * Euler(0, 0, 45), {0.1f, 0.1f, 2});
        return Overlaps(a, b);
    };
    // Each rod reaches 0.1 * sqrt(2) = 0.1414 across.
    EXPECT_TRUE(rods(0.25f));
    // The two reaches add up to 0.2828, so a gap of 0.28 still overlaps and 0.29 is clear. A test
    // of face normals alone would report an overlap for 0.29 as well.
    EXPECT_TRUE(rods(0.28f));
    EXPECT_FALSE(rods(0.29f));
    EXPECT_FALSE(rods(0.5f));
}

// A box collider follows the world rotation and scale of its object, parents included. Probes are
// tiny spheres; each row says whether one touches the box.
TEST(Shapes, BoxColliderFollowsWorldRotationAndScale) {
    // The parent's rotation and scale apply on top of the object's own; center and size are the
    // collider's local values, while probe is a world position.
    struct Case {
        const char* name;
        glm::vec3 parentEuler, parentScale, euler, scale, center, size;
        glm::vec3 probe;
        bool touch;
    };
    const glm::vec3 zero(0), one(1);
    // Size is a full length here, so size 1 under scale 4 reaches 2. With the centre at (1, 0, 0),
    // scale 2 moves it to x = 2 and the 90 degree turn about y takes it to z = -2. Under the
    // parent, the height is 1 * 2 * 3 = 6 and lies along x, reaching 3, while the short side
    // reaches 1.5. Mirrored by -2, the centre 0.5 lands at x = -1 and the box spans -2 to 0, so a
    // negative scale must move the centre without giving a negative extent.
    const Case cases[] = {
        {"stretched along x", zero, one, zero, {4, 1, 1}, zero, one, {1.9f, 0, 0}, true},
        {"stretched along x, turned to z", zero, one, {0, 90, 0}, {4, 1, 1}, zero, one, {0, 0, 1.9f}, true},
        {"stretched and turned: not along x",
         zero,
         one,
         {0, 90, 0},
         {4, 1, 1},
         zero,
         one,
         {1.9f, 0, 0},
         false},
        {"turned 45 degrees: corner", zero, one, {0, 45, 0}, one, zero, {2, 2, 2}, {1.38f, 0, 0}, true},
        {"turned 45 degrees: past the corner",
         zero,
         one,
         {0, 45, 0},
         one,
         zero,
         {2, 2, 2},
         {1.45f, 0, 0},
         false},
        {"turned 45 degrees: inside the bounds, outside the box",
         zero,
         one,
         {0, 45, 0},
         one,
         zero,
         {2, 2, 2},
         {0.9f, 0, 0.9f},
         false},
        {"centre scaled and turned", zero, one, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, one, {0, 0, -2}, true},
        {"parent scale and turn", {0, 0, 90}, {3, 3, 3}, zero, {1, 2, 1}, zero, one, {-2.9f, 0, 0}, true},
        {"parent scale and turn: short side",
         {0, 0, 90},
         {3, 3, 3},
         zero,
         {1, 2, 1},
         zero,
         one,
         {0, 1.6f, 0},
         false},
        {"mirrored", zero, one, zero, {-2, 1, 1}, {0.5f, 0, 0}, one, {-1.4f, 0, 0}, true},
    };
    // A fresh world for each row keeps colliders of earlier rows out of the contacts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Engine::GameObject& parent = w.runtime.CreateObject("Parent");
        parent.GetTransform().SetLocalEulerAngles(c.parentEuler);
        parent.GetTransform().SetLocalScale(c.parentScale);
        Engine::GameObject& o = w.runtime.CreateObject("Box", &parent.GetTransform());
        o.GetTransform().SetLocalEulerAngles(c.euler);
        o.GetTransform().SetLocalScale(c.scale);
        auto& box = o.AddComponent<Engine::BoxCollider>();
        box.SetTrigger(true);
        box.SetCenter(c.center);
        box.SetSize(c.size);
        auto& probe = w.Sphere("Probe", c.probe, 0.01f, false);
        // IsTouching reads the contacts found by a step, so it can be asked only after this one.
        w.Step();
        EXPECT_EQ(box.IsTouching(probe), c.touch);
    }
}

TEST(Shapes, FlatCollidersWorkInTheXYPlaneOfTheirWorldPlacement) {
    struct Case {
        const char* name;
        bool box;
        glm::vec3 probe;
        bool touch;
    };
    // On a canvas scaled by 0.5: a 4 x 4 rectangle turned 45 degrees (a diamond reaching 1.41 from its
    // centre) and a disc of radius 4 (reaching 2); both at (10, 10).
    const Case cases[] = {
        {"diamond tip", true, {11.35f, 10, 0}, true},
        {"past the diamond tip", true, {11.5f, 10, 0}, false},
        {"inside the rectangle's bounds only", true, {10.9f, 10.9f, 0}, false},
        {"depth does not count", true, {10, 10, -50}, true},
        {"disc edge", false, {10, 11.95f, 0}, true},
        {"past the disc", false, {10, 12.05f, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Engine::GameObject& canvas = w.runtime.CreateObject("Canvas");
        canvas.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
        Engine::GameObject& area = w.runtime.CreateObject("Area", &canvas.GetTransform());
        // This is the world position, set after parenting, so the canvas scale does not shrink it
        // to (5, 5).
        area.GetTransform().SetPosition({10, 10, 3});
        area.GetTransform().SetLocalEulerAngles({0, 0, 45});
        // The base pointer lets both kinds of flat collider share the trigger setup and the check
        // below.
        Engine::ColliderBase* shape;
        if (c.box) {
            auto& b = area.AddComponent<Engine::BoxCollider2D>();
            b.SetSize({4, 4});
            shape = &b;
        } else {
            auto& d = area.AddComponent<Engine::CircleCollider2D>();
            d.SetRadius(4);
            shape = &d;
        }
        shape->SetTrigger(true);
        Engine::GameObject& probe = w.runtime.CreateObject("Probe");
        probe.GetTransform().SetPosition(c.probe);
        auto& dot = probe.AddComponent<Engine::CircleCollider2D>();
        dot.SetRadius(0.01f);
        w.Step();
        EXPECT_EQ(shape->IsTouching(dot), c.touch);
    }
}

// Both colliders sit at the origin and one is a trigger, so nothing but the difference between
// flat and solid keeps them apart.
TEST(Shapes, FlatAndSolidCollidersNeverTouch) {
    World w;
    auto& flat = w.Add<Engine::CircleCollider2D>("Flat", {0, 0, 0}, true);
    auto& solid = w.Sphere("Solid", {0, 0, 0}, 1, false);
    w.Step();
    EXPECT_FALSE(flat.IsTouching(solid));
    EXPECT_TRUE(w.log.empty());

    // A flat partner shows that the trigger does work. The solid sphere is still in place and must
    // not turn up in the log.
    auto& dot = w.Add<Engine::BoxCollider2D>("Dot", {0.2f, 0, 0}, false);
    w.Step();
    EXPECT_EQ(w.TakeLog(), (std::vector<std::string>{"Flat:Dot", "Dot:Flat"}));
    EXPECT_TRUE(flat.IsTouching(dot));
}

}  // namespace
