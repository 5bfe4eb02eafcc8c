#pragma once

#include <exception>
#include <new>

// Running out of memory stops the game. Every guarded call lets std::bad_alloc through (see
// Engine::Guarded), and the frame loops of app/ catch it while the runtime still stands: the game then
// ends at once, without tearing the runtime down, so that no save is written of a frame that ran half
// way. The last completed save stays on the disk as it was (saves are written atomically).
namespace App {

// The exit status of a run that ran out of memory.
inline constexpr int kOutOfMemoryStatus = 4;

// Logs "APP: out of memory ..." (with `what`, when there is one) and ends the process with
// kOutOfMemoryStatus, running no destructors and no exit handlers.
[[noreturn]] void StopOutOfMemory(const char* what = nullptr) noexcept;

// Runs `run` (a scene load, the frame loop) and stops as above when it runs out of memory. The runtime
// still stands then: nothing is torn down, so nothing is saved.
template <class Run>
decltype(auto) StopOnOutOfMemory(Run&& run) {
    try {
        return run();
    } catch (const std::bad_alloc& e) {
        StopOutOfMemory(e.what());
    }
}

// Installs a terminate handler that does the same for a std::bad_alloc that reached std::terminate (one
// thrown through a noexcept function, or on another thread); any other ending goes to the handler that
// was installed before.
void StopOutOfMemoryOnTerminate();

}  // namespace App
