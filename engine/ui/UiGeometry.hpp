#pragma once

#include <glm/glm.hpp>

namespace Engine {

// An axis-aligned rectangle: its lower-left corner and its size (y points up, as in input positions).
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    // Edges included, so that a point on the border of two touching rectangles hits both.
    bool Contains(glm::vec2 p) const {
        const glm::vec2 max = Max();
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Maps points of one UI space into another by a scale and then an offset. UI elements are neither
// rotated nor skewed, so this is all a chain of them can do.
struct UiMapping {
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};

    glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
    UiRect Apply(const UiRect& r) const {
        // A negative scale mirrors the rectangle; its corners swap but it stays a rectangle.
        const glm::vec2 a = Apply(r.min), b = Apply(r.Max());
        const glm::vec2 lo = glm::min(a, b);
        return {lo, glm::max(a, b) - lo};
    }
    // `inner` first, then this one.
    UiMapping Then(const UiMapping& inner) const { return {Apply(inner.offset), scale * inner.scale}; }
    // False when a scale is 0 and the mapping cannot be undone.
    bool Invert(glm::vec2 p, glm::vec2& out) const {
        if (scale.x == 0.0f || scale.y == 0.0f)
            return false;
        out = (p - offset) / scale;
        return true;
    }
};

// What a button's look shows: None for graphics no button tints, else at rest, held down or locked.
enum class ButtonState { None, Normal, Pressed, Disabled };

}  // namespace Engine
