#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"

namespace Engine {

class RectTransform;

// A second placement of its object's rectangle for windows wider than tall: while the canvas is
// landscape its anchors, position and size are the ones set here; when the canvas is portrait again
// the scene's own come back. Checked when the object is enabled and after every frame's updates, so a
// window turned or resized is laid out again before it is drawn.
class LandscapeLayout : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    bool IsLandscape() const { return _landscape; }

    void DescribeFields(FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
    };
    void Follow();
    static void Place(RectTransform& rect, const Placement& p);

    Placement _portrait{};
    bool _remembered = false;
    bool _landscape = false;
};

}  // namespace Engine
