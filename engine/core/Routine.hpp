#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/compat/Coroutine.hpp"

namespace Engine {

class RoutineScheduler;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind : std::uint8_t { None, Frames, GameSeconds, RealSeconds, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    double target = 0.0;        // clock value to reach (seconds kinds)
    std::uint64_t frame = 0;    // first frame on which the wait may end
    std::uint64_t child = 0;    // routine id (Child)
    std::function<bool()> until;
};

// A timed routine: a coroutine started on a component with Component::StartRoutine.
//
//   Engine::Routine Blink() {
//       co_await Engine::WaitForSeconds(0.5f);
//       ...
//   }
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        RoutineScheduler* scheduler = nullptr;
        std::uint64_t id = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(_h); }
    Handle Release() { return std::exchange(_h, {}); }

    // Awaiting a routine inside another runs it as a child: the caller goes on when it has finished.
    bool await_ready() const noexcept { return !_h; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle _h;
};

// A started routine; empty when the start was refused. Stopping an ended routine does nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

namespace Detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace Detail

// Resumes once `seconds` of game time have passed (never while the time scale is 0), in a later frame.
Detail::WaitAwaiter WaitForSeconds(float seconds);
// Resumes once `seconds` of real time have passed, whatever the time scale.
Detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
// Resumes in the next frame's routine phase.
Detail::WaitAwaiter NextFrame();
// Resumes after this frame has been drawn.
Detail::WaitAwaiter WaitForEndOfFrame();
// Resumes in the first later frame in which `condition` holds.
Detail::WaitAwaiter WaitUntil(std::function<bool()> condition);
Detail::WaitAwaiter WaitWhile(std::function<bool()> condition);

}  // namespace Engine
