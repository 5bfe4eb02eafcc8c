/*
 * Folds the canvas groups from an object up to its topmost ancestor into one state. Combined
 * starts from a neutral state and lets each group's Apply narrow it, so the order of the walk does
 * not affect the flags.
 */
#include "engine/ui/CanvasGroup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"

namespace Engine {

// NaN is tested apart because std::clamp would let it through.
float CanvasGroup::GetAlpha() const {
    return std::isnan(_alpha) ? 0.0f : std::clamp(_alpha, 0.0f, 1.0f);
}

void CanvasGroup::Apply(UiGroupState& state) const {
    if (!IsEnabled())
        return;
    state.alpha *= GetAlpha();
    state.interactable = state.interactable && _interactable;
    state.blocksRaycasts = state.blocksRaycasts && _blocksRaycasts;
}

// Two nested groups of alpha 0.5 give 0.25. The kind check is what makes the static_cast valid.
UiGroupState CanvasGroup::Combined(const GameObject& object) {
    UiGroupState state;
    for (const Transform* t = &object.GetTransform(); t; t = t->GetParent())
        for (const auto& c : t->GetGameObject().GetComponentList())
            if (const UiBehaviour* ui = UiBehaviour::Of(c); ui && ui->GetUiKind() == UiBehaviour::KindGroup)
                static_cast<const CanvasGroup*>(ui)->Apply(state);
    return state;
}

void CanvasGroup::DescribeFields(FieldVisitor& f) {
    f("alpha", _alpha);
    f("interactable", _interactable);
    f("blocksRaycasts", _blocksRaycasts);
}

}  // namespace Engine
