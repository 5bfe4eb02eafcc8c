/*
 * Works out where a UI object lies by climbing to the top of its hierarchy and building the frames
 * back down, each from its parent's. The rectangle, point and canvas queries run that walk anew
 * through ResolveFrame, so they see the current values but cost more the deeper the object lies.
 */
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

#include "engine/core/DataLimits.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Canvas.hpp"

namespace Engine {

UiFrame ChildFrame(const GameObject& object, const RectTransform* rt, const UiFrame& parent) {
    if (!rt)
        return parent;
    const glm::vec2 anchorMin = parent.rect.min + parent.rect.size * rt->GetAnchorMin();
    const glm::vec2 anchorMax = parent.rect.min + parent.rect.size * rt->GetAnchorMax();
    const glm::vec2 span = anchorMax - anchorMin;
    glm::vec2 size = span + rt->GetSizeDelta();
    // Too small for its least size: laid out larger and drawn smaller by the same factor.
    const bool landscape = parent.rect.size.x > parent.rect.size.y;
    const glm::vec2 least = landscape ? rt->GetLandscapeMinSize() : rt->GetMinSize();
    // The axis that falls shortest sets one factor for both, which keeps the proportions. With a
    // least size of 400 x 400, a 300 x 800 element gets fit 0.75, is laid out at about 400 x 1067
    // and drawn back at 300 x 800. Axes of zero or negative size are left out, so fit stays above
    // 0 for the division below.
    float fit = 1.0f;
    for (int axis = 0; axis < 2; ++axis)
        if (least[axis] > 0.0f && size[axis] > 0.0f && size[axis] < least[axis])
            fit = std::min(fit, size[axis] / least[axis]);
    size /= fit;
    const glm::vec2 pivot = rt->GetPivot();
    const Transform& t = object.GetTransform();
    const glm::vec2 pivotInParent =
        anchorMin + span * pivot + rt->GetAnchoredPosition() + glm::vec2(t.GetLocalPosition());
    const UiMapping toParent{pivotInParent, glm::vec2(t.GetLocalScale()) * fit};
    // The pivot becomes the origin: on an axis with pivot 0.5 and size 100 the rectangle runs from
    // -50 to 50.
    return {UiRect{-pivot * size, size}, parent.toScreen.Then(toParent)};
}

UiFrame ResolveFrame(const GameObject& object, Canvas** canvas) {
    Canvas* root = nullptr;
    UiFrame parentFrame;  // no canvas above: a parent rectangle of no size at the origin
    if (const Transform* parent = object.GetTransform().GetParent())
        parentFrame = ResolveFrame(parent->GetGameObject(), &root);
    UiFrame frame;
    // The ancestors are resolved first, so the outermost canvas wins: it takes its frame from the
    // window and drops what was worked out above it, while a canvas further down goes through
    // ChildFrame like other elements.
    if (Canvas* own = root ? nullptr : object.GetComponent<Canvas>()) {
        root = own;
        frame = own->GetRootFrame();
    } else {
        frame = ChildFrame(object, object.GetComponent<RectTransform>(), parentFrame);
    }
    if (canvas)
        *canvas = root;
    return frame;
}

UiRect RectTransform::GetRect() const {
    return ResolveFrame(GetGameObject()).rect;
}

UiRect RectTransform::GetScreenRect() const {
    return ResolveFrame(GetGameObject()).ScreenRect();
}

UiRect RectTransform::GetCanvasRect() const {
    Canvas* canvas = nullptr;
    const UiFrame frame = ResolveFrame(GetGameObject(), &canvas);
    const UiRect screen = frame.ScreenRect();
    if (!canvas)
        return screen;
    const float s = canvas->GetScaleFactor();
    return {screen.min / s, screen.size / s};
}

bool RectTransform::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
    return ResolveFrame(GetGameObject()).toScreen.Invert(screen, local);
}

Canvas* RectTransform::GetCanvas() const {
    Canvas* canvas = nullptr;
    ResolveFrame(GetGameObject(), &canvas);
    return canvas;
}

void RectTransform::DescribeFields(FieldVisitor& f) {
    f("anchorMin", _anchorMin);
    f("anchorMax", _anchorMax);
    f("pivot", _pivot);
    f("anchoredPosition", _anchoredPosition);
    f("sizeDelta", _sizeDelta, Range(-Limits::UiSize, Limits::UiSize));
    f("minSize", _minSize, Range(0.0f, Limits::UiSize));
    f("landscapeMinSize", _landscapeMinSize, Range(0.0f, Limits::UiSize));
}

}  // namespace Engine
