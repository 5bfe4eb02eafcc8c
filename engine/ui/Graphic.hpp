#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.hpp"
#include "engine/ui/UiBehaviour.hpp"

namespace Engine {

class Button;
class Canvas;
class RectTransform;

// Something a canvas draws in its object's rectangle: an image or a text label. Its colour (red,
// green, blue, alpha, each 0 to 1) tints it; with raycastTarget it catches the pointer, so that the
// element it belongs to (or the nearest ancestor that handles pointers) receives the touch. Image and
// TextLabel are its two kinds, and the backend draws those two.
class Graphic : public UiBehaviour {
public:
    glm::vec4 GetColor() const { return _color; }
    void SetColor(const glm::vec4& color) { _color = color; }
    float GetAlpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;
    // The colour a button whose target this is multiplies in (white when none or the button is off).
    glm::vec4 GetTint() const;
    // That button, or nullptr.
    const Button* GetTintSource() const;

    void DescribeFields(FieldVisitor& f) override;

protected:
    // A copy is no button's target until its own button wakes.
    Graphic(const Graphic& other)
        : UiBehaviour(other), _color(other._color), _raycastTarget(other._raycastTarget) {}

private:
    friend class Button;
    friend class Image;
    friend class TextLabel;
    explicit Graphic(Kind kind) : UiBehaviour(kind) {}

    glm::vec4 _color{1.0f};
    bool _raycastTarget = true;
    Ref<Button> _tintedBy;
};

}  // namespace Engine
