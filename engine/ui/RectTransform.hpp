#pragma once

#include <glm/glm.hpp>

#include "engine/ui/UiBehaviour.hpp"
#include "engine/ui/UiGeometry.hpp"

namespace Engine {

class Canvas;
class GameObject;

// The place and size of a UI element inside its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 its lower-left corner, 1,1 its upper-right).
// Equal anchors pin the element to one point of the parent and sizeDelta is its size; anchors apart
// stretch it with the parent and sizeDelta is what it has beyond the span of the anchors (negative:
// smaller). The pivot is a fraction of the element's own rectangle; anchoredPosition is how far the
// pivot sits from the anchors' point (the anchors' span, taken at the pivot's fractions).
//
// The game object's Transform adds to that: its local position moves the element (in the parent's
// units) on top of anchoredPosition, and its local scale scales the element and its children about the
// pivot. Tweens and game code move UI elements through the Transform; layout data lives here. The
// rotation and z are not used by the UI. Re-parent UI objects with SetParent(parent, false): keeping
// the world position would rewrite the local position by the 3D world's rules.
//
// The least size an element is laid out at (minSize; in a parent wider than tall, landscapeMinSize):
// where its rectangle would be smaller on either axis, it is laid out larger, in the proportions it
// has, until it is that size or more, and drawn scaled down by as much about its pivot, so it fills the
// same place. A window laid out for a tall phone thus keeps its whole layout, smaller, in a short or
// landscape window, rather than running off it. 0 on an axis: no least size there.
//
// An element's own space has its origin at the pivot. The root canvas gives the outermost rectangle;
// an object without a RectTransform inside a canvas passes its parent's rectangle on unchanged.
class RectTransform final : public UiBehaviour {
public:
    RectTransform() : UiBehaviour(KindRect) {}
    RectTransform(const RectTransform&) = default;

    glm::vec2 GetAnchorMin() const { return _anchorMin; }
    glm::vec2 GetAnchorMax() const { return _anchorMax; }
    glm::vec2 GetPivot() const { return _pivot; }
    glm::vec2 GetAnchoredPosition() const { return _anchoredPosition; }
    glm::vec2 GetSizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(glm::vec2 v) { _anchorMin = v; }
    void SetAnchorMax(glm::vec2 v) { _anchorMax = v; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    void SetPivot(glm::vec2 v) { _pivot = v; }
    void SetAnchoredPosition(glm::vec2 v) { _anchoredPosition = v; }
    void SetSizeDelta(glm::vec2 v) { _sizeDelta = v; }
    glm::vec2 GetMinSize() const { return _minSize; }
    glm::vec2 GetLandscapeMinSize() const { return _landscapeMinSize; }
    void SetMinSize(glm::vec2 portrait, glm::vec2 landscape) {
        _minSize = portrait;
        _landscapeMinSize = landscape;
    }

    // The element's rectangle in its own space (origin at the pivot), in canvas units before any
    // Transform scale. On the root canvas's object: the canvas's rectangle.
    UiRect GetRect() const;
    // The rectangle in units of the root canvas, from the canvas's lower-left corner.
    UiRect GetCanvasRect() const;
    // The rectangle in window pixels (lower-left origin). Without a canvas above it: canvas units.
    UiRect GetScreenRect() const;
    // A window point in the element's own space; false when the element is scaled to nothing.
    bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;
    // The root canvas this element is drawn on, or nullptr.
    Canvas* GetCanvas() const;

    void DescribeFields(FieldVisitor& f) override;

private:
    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _anchoredPosition{0.0f};
    glm::vec2 _sizeDelta{100.0f};
    glm::vec2 _minSize{0.0f};
    glm::vec2 _landscapeMinSize{0.0f};
};

// Where a UI object lies: its rectangle in its own space and how that space maps to window pixels.
struct UiFrame {
    UiRect rect;
    UiMapping toScreen;

    UiRect ScreenRect() const { return toScreen.Apply(rect); }
};

// The frame of an object whose parent has `parent` (rt: the object's RectTransform or nullptr).
UiFrame ChildFrame(const GameObject& object, const RectTransform* rt, const UiFrame& parent);
// The frame of any object, worked out from its root canvas down; `canvas` gets the root canvas or
// nullptr (the frame is then in canvas units, from a parent rectangle of no size at the origin).
UiFrame ResolveFrame(const GameObject& object, Canvas** canvas = nullptr);

}  // namespace Engine
