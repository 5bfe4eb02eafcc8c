#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Engine {

// How a surface looks: a colour (red, green, blue, opacity, 0 to 1), optionally over a picture. An
// opacity below 1 makes the surface see-through.
struct Material {
    glm::vec4 color{1.0f};
    std::string picture;  // a picture name under data/; empty: the plain colour

    bool IsTransparent() const { return color.a < 1.0f; }

    void DescribeFields(FieldVisitor& f) {
        f("color", color);
        f("picture", picture);
    }
};

// The built-in shapes, each of unit size around the object's origin (the transform's scale sizes it):
// a 1 x 1 plane facing +y, a 1 x 1 x 1 box, a sphere and a cylinder of diameter 1 (the cylinder 1 high
// along y), and a torus of outer diameter 1 lying in the xz plane.
enum class PrimitiveMesh { Plane, Box, Sphere, Cylinder, Torus };

template <>
struct EnumNames<PrimitiveMesh> {
    static constexpr std::array<std::string_view, 5> names{"plane", "box", "sphere", "cylinder", "torus"};
};

// Draws one mesh with one material at its object's transform. The mesh is a built-in shape by its
// name (see PrimitiveMesh) or any other name for a model under data/models/. It is drawn while the
// component is enabled on an active object: SetVisible switches the component itself.
class MeshRenderer final : public Component {
public:
    // The built-in shape a mesh name stands for, or nothing for a model name.
    static std::optional<PrimitiveMesh> ParsePrimitive(std::string_view mesh);

    std::optional<PrimitiveMesh> GetPrimitive() const { return ParsePrimitive(mesh); }

    const Material& GetMaterial() const { return material; }
    Material& GetMaterial() { return material; }
    const glm::vec4& GetMaterialColor() const { return material.color; }
    void SetMaterialColor(const glm::vec4& color) { material.color = color; }

    bool IsVisible() const { return IsActiveAndEnabled(); }
    void SetVisible(bool visible) { SetEnabled(visible); }

    void DescribeFields(FieldVisitor& f) override {
        f("mesh", mesh);
        f("material", material);
    }

    // Scene data.
    std::string mesh = "box";
    Material material;
};

}  // namespace Engine
