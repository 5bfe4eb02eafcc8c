#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Input.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/UiGeometry.hpp"

namespace Engine {

class Canvas;
class GameObject;
class Graphic;
class Image;
class Runtime;
class TextLabel;
class TextLayout;
class TextMeasurer;
struct TextRun;

// One graphic to draw, in draw order, with everything its place in the tree adds to it.
struct UiDrawItem {
    const Graphic* graphic = nullptr;
    const Image* image = nullptr;     // set for images
    const TextLabel* text = nullptr;  // set for text labels
    const Canvas* canvas = nullptr;
    UiRect screenRect;                       // window pixels, lower-left origin
    glm::vec2 size{0.0f};                    // the rectangle's size in the graphic's own units
    glm::vec2 pixelsPerUnit{1.0f};           // window pixels per unit of the graphic's own space
    glm::vec4 tint{1.0f};                    // its button's tint
    float groupAlpha = 1.0f;                 // the opacity of the canvas groups above it
    ButtonState button = ButtonState::None;  // the state of the button that tints it

    // The graphic's colour with the tint and the group opacity in it.
    glm::vec4 Color() const;
    // The same for one run of a label.
    glm::vec4 RunColor(const TextRun& run) const;
    // A label's layout in its rectangle (text items only).
    const TextLayout& Layout(const TextMeasurer& measure) const;
};

// The UI of one runtime: its root canvases, the routing of the pointer to UI elements, the text
// measurer, and the draw list the backend draws from. Reached with UiSystem::Of(runtime); made the
// first time it is asked for (a canvas being enabled asks) and kept among the runtime's modules
// (Runtime::Modules) until the runtime ends. It reads the frame's pointer events from a
// FrameHook::Input hook.
//
// Pointer routing: each down, up and cancel of the frame, in order, is given to the topmost element
// under the pointer that takes it. Draw order is canvas order (see Canvas), then hierarchy order: a
// parent before its children, earlier siblings before later ones, so later ones are on top. An element
// takes the pointer when it is active, its raycast target (an enabled Graphic with raycastTarget, or an
// enabled TouchArea) contains the point, and no canvas group above it has blocksRaycasts off. The event
// then goes to the handlers as PointerHandlers.hpp tells. A down while a press is held cancels that
// press first. Errors thrown by handlers are logged and the next event is handled.
class UiSystem {
public:
    static UiSystem& Of(Runtime& runtime);
    // The UI of `runtime` if it has been made, else nullptr.
    static UiSystem* Find(const Runtime& runtime);

    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Runtime& GetRuntime() const { return _runtime; }

    // nullptr goes back to the MonospaceTextMeasurer.
    void SetTextMeasurer(std::shared_ptr<const TextMeasurer> measure);
    const TextMeasurer& GetTextMeasurer() const { return *_measure; }

    // The enabled root canvases in draw order.
    const std::vector<Canvas*>& GetCanvases() const;
    // Every graphic to draw this frame, in draw order (earlier ones below); `out` is cleared first.
    // Graphics that come out fully transparent are left out.
    void BuildDrawList(std::vector<UiDrawItem>& out) const;
    // The object of the topmost raycast target under a window point, or nullptr.
    GameObject* Raycast(glm::vec2 screen) const;

    // Routes one input event (the frame hook does this for each of the frame's events).
    void HandleInput(const InputEvent& event);
    // The object holding the current press, or nullptr.
    GameObject* GetPressedObject() const { return _pressing ? _pressed.Get() : nullptr; }

private:
    friend class Canvas;
    explicit UiSystem(Runtime& runtime);
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void PointerDown(glm::vec2 position);
    void PointerUp(glm::vec2 position, bool cancelled);

    Runtime& _runtime;
    std::shared_ptr<const TextMeasurer> _measure;
    std::vector<Ref<Canvas>> _canvases;  // in order of enabling
    mutable std::vector<Canvas*> _ordered;
    bool _pressing = false;
    Ref<GameObject> _pressed;
    glm::vec2 _pressPosition{0.0f};
};

}  // namespace Engine
