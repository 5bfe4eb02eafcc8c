#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Input.hpp"

namespace Backends {

// The rules of the game's one pointer, whatever the platform's events look like: the main mouse button
// or one touch is the pointer, whichever went down first; further fingers are ignored, and a finger
// that stays down after the first one lifts does not take its place. A press always ends: the platform
// lifts it without a click where it is let go outside the view, cancelled, or the window loses focus,
// so the tool never stays lowered. Positions are the platform's already, in drawing pixels from the
// bottom left.
class OneFinger {
public:
    void MouseDown(glm::vec2 at, std::vector<Engine::InputEvent>& out);
    void MouseMove(glm::vec2 at, std::vector<Engine::InputEvent>& out);
    // `inside`: let go over the view; elsewhere the button lifts the pointer without clicking anything.
    void MouseUp(glm::vec2 at, bool inside, std::vector<Engine::InputEvent>& out);
    void FingerDown(std::int64_t id, glm::vec2 at, std::vector<Engine::InputEvent>& out);
    void FingerMove(std::int64_t id, glm::vec2 at, std::vector<Engine::InputEvent>& out);
    void FingerUp(std::int64_t id, glm::vec2 at, std::vector<Engine::InputEvent>& out);
    void FingerCancel(std::int64_t id, std::vector<Engine::InputEvent>& out);
    // Focus lost, the window hidden: a held press is lifted without a click.
    void LetGo(std::vector<Engine::InputEvent>& out);
    // Events that are not the pointer's but are sent where it last was (the back key, quit).
    void Send(Engine::InputEvent::Kind kind, std::vector<Engine::InputEvent>& out) const;

    bool IsPressed() const { return _source != Source::None; }

private:
    enum class Source { None, Mouse, Finger };
    void Press(Source source, glm::vec2 at, std::vector<Engine::InputEvent>& out);
    void Release(Engine::InputEvent::Kind kind, glm::vec2 at, std::vector<Engine::InputEvent>& out);
    void Move(glm::vec2 at, std::vector<Engine::InputEvent>& out);

    Source _source = Source::None;
    std::int64_t _finger = 0;
    glm::vec2 _last{0.0f};
};

}  // namespace Backends
