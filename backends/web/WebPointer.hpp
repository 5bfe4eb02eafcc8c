#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "backends/common/OneFinger.hpp"
#include "engine/core/Input.hpp"

namespace Backends {

// Turns the browser's mouse and touch events on the canvas into the engine's one pointer, by the rules
// of OneFinger: a touch the browser cancels, a mouse button let go outside the canvas, a blurred window
// or a hidden tab lift a press without a click.
//
// Positions come in CSS pixels from the canvas's top left (as the browser gives them, whole pixels)
// and leave in drawing-buffer pixels from its bottom left, the pixel's centre being what the pointer
// is over; touches are kept on the canvas.
class WebPointer {
public:
    // The canvas's size on the page (CSS pixels) and its drawing buffer's (device pixels).
    void SetView(glm::vec2 cssSize, glm::ivec2 bufferSize);
    glm::vec2 CssSize() const { return _css; }
    glm::ivec2 BufferSize() const { return _buffer; }

    // A point in CSS pixels from the canvas's top left in drawing-buffer pixels from its bottom left.
    glm::vec2 FromCss(glm::vec2 css) const;

    // `button` as the browser numbers them (0: the main one).
    void MouseDown(int button, glm::vec2 css, std::vector<Engine::InputEvent>& out);
    void MouseMove(glm::vec2 css, std::vector<Engine::InputEvent>& out);
    void MouseUp(int button, glm::vec2 css, std::vector<Engine::InputEvent>& out);
    void TouchStart(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out);
    void TouchMove(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out);
    void TouchEnd(long id, glm::vec2 css, std::vector<Engine::InputEvent>& out);
    void TouchCancel(long id, std::vector<Engine::InputEvent>& out);
    // The window lost focus or the tab was hidden: a held press is lifted without a click.
    void LetGo(std::vector<Engine::InputEvent>& out);
    // The back key (Escape, or the browser's back on a phone).
    void Back(std::vector<Engine::InputEvent>& out) const;

    bool IsPressed() const { return _finger.IsPressed(); }

private:
    bool Inside(glm::vec2 css) const;
    glm::vec2 OnCanvas(glm::vec2 css) const;

    glm::vec2 _css{1.0f, 1.0f};
    glm::ivec2 _buffer{1, 1};
    OneFinger _finger;
};

}  // namespace Backends
