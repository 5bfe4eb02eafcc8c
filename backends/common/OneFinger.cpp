/*
 * Turns mouse and touch calls into one stream of pointer events, appended to the caller's vector.
 * The public methods test _source, which says who holds the press, then hand over to Press, Move
 * or Release, which update _source and _last along with the event they add.
 */
#include "backends/common/OneFinger.hpp"

namespace Backends {

using Kind = Engine::InputEvent::Kind;

void OneFinger::Press(Source source, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _source = source;
    _last = at;
    out.push_back({Kind::PointerDown, at});
}

void OneFinger::Release(Kind kind, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _source = Source::None;
    _last = at;
    out.push_back({kind, at});
}

void OneFinger::Move(glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    _last = at;
    out.push_back({Kind::PointerMove, at});
}

void OneFinger::MouseDown(glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    if (_source == Source::None)
        Press(Source::Mouse, at, out);
}

void OneFinger::MouseMove(glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    if (_source == Source::Mouse)
        Move(at, out);
}

void OneFinger::MouseUp(glm::vec2 at, bool inside, std::vector<Engine::InputEvent>& out) {
    if (_source == Source::Mouse)
        Release(inside ? Kind::PointerUp : Kind::PointerCancel, at, out);
}

void OneFinger::FingerDown(std::int64_t id, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    // Nothing is stored for a refused finger: with 7 held, 8 going down leaves _finger at 7, so
    // 8's later moves and lift fail the id test.
    if (_source != Source::None)
        return;
    // Release does not reset _finger, so an id means something only while _source is Finger; hence
    // both are tested.
    _finger = id;
    Press(Source::Finger, at, out);
}

void OneFinger::FingerMove(std::int64_t id, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    if (_source == Source::Finger && id == _finger)
        Move(at, out);
}

void OneFinger::FingerUp(std::int64_t id, glm::vec2 at, std::vector<Engine::InputEvent>& out) {
    if (_source == Source::Finger && id == _finger)
        Release(Kind::PointerUp, at, out);
}

void OneFinger::FingerCancel(std::int64_t id, std::vector<Engine::InputEvent>& out) {
    // A cancel brings no position, so the last known one is sent.
    if (_source == Source::Finger && id == _finger)
        Release(Kind::PointerCancel, _last, out);
}

void OneFinger::LetGo(std::vector<Engine::InputEvent>& out) {
    if (_source != Source::None)
        Release(Kind::PointerCancel, _last, out);
}

void OneFinger::Send(Kind kind, std::vector<Engine::InputEvent>& out) const {
    out.push_back({kind, _last});
}

}  // namespace Backends
