#pragma once

#include "engine/ui/UiBehaviour.hpp"

namespace Engine {

class GameObject;

// What the canvas groups on an object and its ancestors say together.
struct UiGroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Settings shared by a UI subtree (its own object included): the opacity multiplies the opacity of
// every graphic in it; with interactable false no button in it takes a click; with blocksRaycasts false
// its graphics let the pointer through to what lies below. Nested groups combine: opacities multiply,
// the flags must all be true. A disabled CanvasGroup component has no effect.
class CanvasGroup final : public UiBehaviour {
public:
    CanvasGroup() : UiBehaviour(KindGroup) {}
    CanvasGroup(const CanvasGroup&) = default;

    // In [0, 1], whatever was stored.
    float GetAlpha() const;
    void SetAlpha(float alpha) { _alpha = alpha; }
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool GetBlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }

    // This group's settings folded into `state` (unchanged when the component is disabled).
    void Apply(UiGroupState& state) const;
    // The combined state of every group on `object` and above it.
    static UiGroupState Combined(const GameObject& object);

    void DescribeFields(FieldVisitor& f) override;

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace Engine
