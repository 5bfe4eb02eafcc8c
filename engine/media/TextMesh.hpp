#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Engine {

// Which point of a world label's text block stands at the object's origin.
enum class TextMeshAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextMeshAlignment> {
    static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                           "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                           "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// A label standing in the world (a gate's "X2"), as opposed to the UI canvas labels. The text lies in
// the object's local xy plane, reading along +x with lines stacked towards -y, and shows its front to a
// viewer looking along the object's +z; the transform's scale stretches it like any mesh. It is drawn
// while the component is enabled on an active object.
class TextMesh final : public Component {
public:
    TextMesh() = default;
    TextMesh(const TextMesh& other) = default;

    bool IsVisible() const { return IsActiveAndEnabled(); }

    void DescribeFields(FieldVisitor& f) override {
        f("text", text, MaxSize(4096));
        f("color", color);
        f("fontSize", fontSize, Range(0.0f, 100.0f));
        f("alignment", alignment);
        f("font", font);
    }

    // Scene data.
    std::string text;
    glm::vec4 color{1.0f};
    float fontSize = 1.0f;  // height of a line in local units (world units at unit scale)
    TextMeshAlignment alignment = TextMeshAlignment::MiddleCenter;
    std::string font;  // a font name the backend resolves; empty: its default
};

}  // namespace Engine
