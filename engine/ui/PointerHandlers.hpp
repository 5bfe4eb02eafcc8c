#pragma once

#include <glm/glm.hpp>

namespace Engine {

class GameObject;

// One pointer event as the UI hands it to a handler. Positions are window pixels, lower-left origin.
struct PointerEventData {
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    GameObject* hit = nullptr;      // the object the pointer is over now (its topmost raycast target)
    bool cancelled = false;         // an up because the platform cancelled the touch
};

// Mixins for components that take pointer events from the UI. The pointer's target is the topmost
// raycast target under it; the event goes to the first object from there upwards that has an enabled
// handler of its kind, and to every such handler on that object.
//
// Down goes to the target's down handlers (or, when it has none, to its click handlers' object, which
// then counts as pressed). Up goes to the pressed object wherever the pointer is lifted, and also when
// the touch is cancelled. Click follows up when the click handlers' object under the lifted pointer is
// the pressed object.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

}  // namespace Engine
