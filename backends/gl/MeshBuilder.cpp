/*
 * Computes the vertices and triangles of five unit-size shapes. Build picks the shape and hands
 * the step count to the round ones; each shape function fills a MeshData of its own, adding
 * vertices through Add and joining them by index, mostly through Quad. Nothing is kept between
 * calls. Triangles turn counter-clockwise seen from outside, and a position is repeated where
 * faces meeting there need different normals.
 */
#include "backends/gl/MeshBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Backends {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Splits a four-cornered face along its a-c diagonal. The corners must go round counter-clockwise
// seen from outside, since both triangles take their turn from that order.
void Quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Returns the new vertex's index, which callers use to join triangles. `n` may have any length but
// zero, which cannot be normalized.
std::uint32_t Add(MeshData& m, glm::vec3 p, glm::vec3 n) {
    m.vertices.push_back({p, glm::normalize(n)});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

}  // namespace

MeshData MeshBuilder::Build(Engine::PrimitiveMesh kind, int segments) {
    // Fewer than 3 steps enclose no volume, and 0 would divide by zero in the angles. Sphere,
    // Cylinder and Torus do not clamp, so direct callers must keep to this minimum.
    segments = std::max(segments, 3);
    switch (kind) {
        case Engine::PrimitiveMesh::Plane:
            return Plane();
        case Engine::PrimitiveMesh::Box:
            return Box();
        case Engine::PrimitiveMesh::Sphere:
            return Sphere(segments);
        case Engine::PrimitiveMesh::Cylinder:
            return Cylinder(segments);
        case Engine::PrimitiveMesh::Torus:
            return Torus(segments);
    }
    // Reached when `kind` matches no case, so the caller still gets a mesh to draw.
    return Box();
}

MeshData MeshBuilder::Plane() {
    MeshData m;
    const glm::vec3 up(0, 1, 0);
    const auto a = Add(m, {-0.5f, 0, -0.5f}, up), b = Add(m, {-0.5f, 0, 0.5f}, up);
    const auto c = Add(m, {0.5f, 0, 0.5f}, up), d = Add(m, {0.5f, 0, -0.5f}, up);
    Quad(m, a, b, c, d);
    return m;
}

MeshData MeshBuilder::Box() {
    MeshData m;
    // Each face from its normal and two axes along it, so that every face has its own flat normal.
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // u must not be parallel to n, or the cross product would be zero. With v = n x u, u x v
        // gives n back, so a, b, e, d turn counter-clockwise from outside: for n = +x, u is +y and
        // v is +z.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 c = n * 0.5f;
        const auto a = Add(m, c - u * 0.5f - v * 0.5f, n), b = Add(m, c + u * 0.5f - v * 0.5f, n);
        const auto e = Add(m, c + u * 0.5f + v * 0.5f, n), d = Add(m, c - u * 0.5f + v * 0.5f, n);
        Quad(m, a, b, e, d);
    }
    return m;
}

MeshData MeshBuilder::Sphere(int segments) {
    MeshData m;
    const int rings = std::max(segments / 2, 2);
    for (int r = 0; r <= rings; ++r) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first one's positions, so quads can join s to s + 1 without
        // wrapping round: 24 segments give 13 rows of 25 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            Add(m, n * 0.5f, n);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    // At the poles a whole row falls on one point, so one triangle of each quad there has no area.
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
            Quad(m, r * row + s, r * row + s + 1, (r + 1) * row + s + 1, (r + 1) * row + s);
    return m;
}

MeshData MeshBuilder::Cylinder(int segments) {
    MeshData m;
    const auto n = static_cast<std::uint32_t>(segments);
    for (std::uint32_t s = 0; s <= n; ++s) {
        const float theta = kTau * static_cast<float>(s) / static_cast<float>(n);
        const glm::vec3 dir(std::cos(theta), 0, std::sin(theta));
        // Bottom then top, so step s owns vertices 2s and 2s + 1, as the side quads expect.
        Add(m, dir * 0.5f + glm::vec3(0, -0.5f, 0), dir);
        Add(m, dir * 0.5f + glm::vec3(0, 0.5f, 0), dir);
    }
    for (std::uint32_t s = 0; s < n; ++s)
        Quad(m, 2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2);
    // The caps need vertices of their own, since the side's normals point away from the axis. The
    // centre goes in first, so rim vertex s is centre + 1 + s.
    for (const float y : {-0.5f, 0.5f}) {
        const glm::vec3 normal(0, y > 0 ? 1 : -1, 0);
        const auto centre = Add(m, {0, y, 0}, normal);
        for (std::uint32_t s = 0; s <= n; ++s) {
            const float theta = kTau * static_cast<float>(s) / static_cast<float>(n);
            Add(m, {0.5f * std::cos(theta), y, 0.5f * std::sin(theta)}, normal);
        }
        // Both caps turn counter-clockwise seen from outside, like the side.
        for (std::uint32_t s = 0; s < n; ++s) {
            if (y > 0)
                m.indices.insert(m.indices.end(), {centre, centre + 2 + s, centre + 1 + s});
            else
                m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
        }
    }
    return m;
}

MeshData MeshBuilder::Torus(int segments) {
    MeshData m;
    const float tube = kTorusTube * 0.5f;
    // Radius of the tube's centre line, chosen so that ring + tube is 0.5: 0.375 + 0.125 for a
    // kTorusTube of 0.25.
    const float ring = 0.5f - tube;
    const int sides = std::max(segments / 2, 3);
    for (int s = 0; s <= segments; ++s) {
        const float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 dir(std::cos(theta), 0, std::sin(theta));
        for (int k = 0; k <= sides; ++k) {
            const float phi = kTau * static_cast<float>(k) / static_cast<float>(sides);
            const glm::vec3 normal = dir * std::cos(phi) + glm::vec3(0, std::sin(phi), 0);
            Add(m, dir * ring + normal * tube, normal);
        }
    }
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k)
            Quad(m, s * row + k, s * row + k + 1, (s + 1) * row + k + 1, (s + 1) * row + k);
    return m;
}

}  // namespace Backends
