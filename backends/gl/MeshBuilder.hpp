#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/media/MeshRenderer.hpp"

namespace Backends {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Triangles, three indices each.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The built-in shapes as the engine describes them (see Engine::PrimitiveMesh): unit size round the
// origin; the plane faces +y; the cylinder stands along y; the torus lies in the xz plane with an outer
// diameter of 1 and a tube of diameter kTorusTube. `segments` is the number of steps round a curve.
class MeshBuilder {
public:
    static constexpr float kTorusTube = 0.25f;

    static MeshData Build(Engine::PrimitiveMesh kind, int segments = 24);
    static MeshData Plane();
    static MeshData Box();
    static MeshData Sphere(int segments);
    static MeshData Cylinder(int segments);
    static MeshData Torus(int segments);
};

}  // namespace Backends
