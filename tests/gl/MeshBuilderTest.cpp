/*
 * Checks the built-in shapes on the CPU, from the vertices and indices that the mesh builder
 * returns. The tests build on one another's properties: bounds give size and centring, normals are
 * checked for length and direction, and the winding test then takes those normals as its measure
 * of outside. Loops over 0 to 4 cast the number to the shape's enum value, so they depend on its
 * numbering.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backends/gl/MeshBuilder.hpp"

using Backends::MeshBuilder;
using Backends::MeshData;
using Engine::PrimitiveMesh;

namespace {

// Starts inside out, so the first vertex replaces both corners; with no vertices the extent stays
// hugely negative and matches no expected size.
struct Bounds {
    glm::vec3 min{1e9f}, max{-1e9f};
};

Bounds BoundsOf(const MeshData& m) {
    Bounds b;
    for (const auto& v : m.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// Each shape is of unit size round the origin, as the engine describes its built-in meshes.
TEST(MeshBuilder, ShapesHaveTheirUnitSizes) {
    struct Case {
        PrimitiveMesh kind;
        glm::vec3 extent;
    };
    const float tube = MeshBuilder::kTorusTube;
    const Case cases[] = {
        {PrimitiveMesh::Plane, {1, 0, 1}},    {PrimitiveMesh::Box, {1, 1, 1}},
        {PrimitiveMesh::Sphere, {1, 1, 1}},   {PrimitiveMesh::Cylinder, {1, 1, 1}},
        {PrimitiveMesh::Torus, {1, tube, 1}},
    };
    for (const Case& c : cases) {
        // With even steps from the x axis, a multiple of four such as 32 also puts vertices on the
        // z axis; 10 steps would reach only sin 72° = 0.951 of the radius there.
        const Bounds b = BoundsOf(MeshBuilder::Build(c.kind, 32));
        const auto i = static_cast<int>(c.kind);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(b.max[axis] - b.min[axis], c.extent[axis], 1e-4f)
                << "shape " << i << " axis " << axis;
            EXPECT_NEAR(b.max[axis] + b.min[axis], 0.0f, 1e-4f) << "shape " << i << " is centred";
        }
    }
}

TEST(MeshBuilder, TrianglesAreWholeAndNormalsPointOutwards) {
    for (int i = 0; i < 5; ++i) {
        const auto kind = static_cast<PrimitiveMesh>(i);
        const MeshData m = MeshBuilder::Build(kind, 12);
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u) << i;
        for (std::uint32_t index : m.indices)
            ASSERT_LT(index, m.vertices.size()) << i;
        for (const auto& v : m.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << i;
            // This holds for convex shapes round the origin. On the torus's inner side the normals
            // point towards the axis, and on the plane the product is zero.
            if (kind == PrimitiveMesh::Box || kind == PrimitiveMesh::Sphere ||
                kind == PrimitiveMesh::Cylinder) {
                EXPECT_GT(glm::dot(v.normal, v.position), 0.0f) << i;
            }
        }
    }
    for (const auto& v : MeshBuilder::Plane().vertices)
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

// Every triangle turns counter-clockwise seen from the side its normals point to, so that the renderer
// may leave out the faces turned away from the eye; a face wound the other way would vanish.
TEST(MeshBuilder, TrianglesWindCounterClockwiseSeenFromOutside) {
    for (int i = 0; i < 5; ++i) {
        for (const int segments : {10, 12, 20, 32}) {
            const MeshData m = MeshBuilder::Build(static_cast<PrimitiveMesh>(i), segments);
            std::size_t wrong = 0;
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const auto& a = m.vertices[m.indices[t]];
                const auto& b = m.vertices[m.indices[t + 1]];
                const auto& c = m.vertices[m.indices[t + 2]];
                const glm::vec3 turn = glm::cross(b.position - a.position, c.position - a.position);
                // The cross product's length is twice the triangle's area; near zero its direction
                // means nothing.
                if (glm::length(turn) < 1e-6f)
                    continue;  // a sliver at a pole
                // Only the sign matters, so the sum needs no normalising. Edges along +z and then
                // +x give +y, agreeing with an upward normal.
                if (glm::dot(turn, a.normal + b.normal + c.normal) <= 0.0f)
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0u) << "shape " << i << " with " << segments << " steps, of "
                                 << m.indices.size() / 3 << " triangles";
        }
    }
}

TEST(MeshBuilder, TorusSurfaceLiesOnItsTube) {
    // The constant is the tube's full thickness, hence the half; ring plus tube reaches 0.5, the
    // unit size's outer edge.
    const float tube = MeshBuilder::kTorusTube * 0.5f, ring = 0.5f - tube;
    for (const auto& v : MeshBuilder::Torus(24).vertices) {
        const glm::vec2 flat(v.position.x, v.position.z);
        // Distance to the ring's centre line, measured in the upright slice through the vertex: at
        // (0.5, 0, 0) it is 0.5 - ring, which is the tube's radius.
        const float fromRing = std::hypot(glm::length(flat) - ring, v.position.y);
        EXPECT_NEAR(fromRing, tube, 1e-4f);
    }
}

}  // namespace
