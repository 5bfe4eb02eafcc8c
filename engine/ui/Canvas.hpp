#pragma once

#include <glm/glm.hpp>

#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiBehaviour.hpp"
#include "engine/ui/UiGeometry.hpp"

namespace Engine {

// The root of a UI tree, drawn over the whole window (screen space).
//
// Designers lay the UI out for a reference resolution; the canvas scales it to the window by one
// factor, matching the window's width, its height, or a blend of the two:
//   scale = exp(lerp(ln(screenWidth / referenceWidth), ln(screenHeight / referenceHeight), match))
// with match 0 (width) to 1 (height). The canvas's own rectangle is the window divided by that scale:
// with match 0 it is referenceWidth wide and as high as the window's shape asks, with match 1 the
// other way round. Canvas units start at the canvas's lower-left corner, as window pixels do.
//
// Several canvases are drawn in order of sortOrder (higher on top); of equal ones, the one enabled
// last is on top. A Canvas below another canvas in the hierarchy is not a root: its object is laid out
// as an ordinary element of the outer canvas.
class Canvas final : public UiBehaviour {
public:
    Canvas() : UiBehaviour(KindCanvas) {}
    Canvas(const Canvas&) = default;

    glm::vec2 GetReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(glm::vec2 size) { _referenceResolution = size; }
    // 0 matches the width, 1 the height.
    float GetMatchWidthOrHeight() const;
    void SetMatchWidthOrHeight(float match) { _matchWidthOrHeight = match; }
    int GetSortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    // Window pixels per canvas unit.
    float GetScaleFactor() const;
    // The window, in pixels.
    UiRect GetPixelRect() const;
    // The canvas's size in canvas units.
    glm::vec2 GetSize() const;
    UiRect GetRect() const { return {glm::vec2(0.0f), GetSize()}; }
    glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / GetScaleFactor(); }
    glm::vec2 CanvasToScreen(glm::vec2 canvas) const { return canvas * GetScaleFactor(); }
    // The outermost UI frame: the canvas rectangle, mapped to the window.
    UiFrame GetRootFrame() const;
    // No Canvas on any ancestor.
    bool IsRootCanvas() const;

    // The factor for a window of `screen` pixels (1 when either size is not positive).
    static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match);

    void DescribeFields(FieldVisitor& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 _referenceResolution{1080.0f, 1920.0f};
    float _matchWidthOrHeight = 0.0f;
    int _sortOrder = 0;
};

}  // namespace Engine
