/*
 * Looks up a graphic's canvas and tint at the moment of the call, so re-parenting the object needs
 * no update here.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine {

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
    Canvas* canvas = nullptr;
    ResolveFrame(GetGameObject(), &canvas);
    return canvas;
}

const Button* Graphic::GetTintSource() const {
    const Button* button = _tintedBy.Get();
    // The button must still name this graphic as its target: a retargeted button stops tinting it
    // even while _tintedBy refers to that button.
    return button && button->GetTargetGraphic() == this ? button : nullptr;
}

glm::vec4 Graphic::GetTint() const {
    const Button* button = GetTintSource();
    return button ? button->GetCurrentTint() : glm::vec4(1.0f);
}

void Graphic::DescribeFields(FieldVisitor& f) {
    f("color", _color);
    f("raycastTarget", _raycastTarget);
}

}  // namespace Engine
