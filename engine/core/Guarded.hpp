#pragma once

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Log.hpp"

namespace Engine {

// The engine's error policy for every call into game code and callbacks (lifecycle hooks, frame hooks,
// routines, trigger contacts, pointer handlers, tween setters): a running game never stops for an
// error. The call runs; whatever it throws, a std::exception or anything else, is logged as an error
// and goes no further:
//
//     PHYSICS: OnTriggerEnter on "Hair(Clone)" failed: <what the exception says>
//     PHYSICS: OnTriggerEnter on "Hair(Clone)" failed with an unknown error
//
// `module` is the log prefix in capitals; `what` (a callable giving a string) names the failed call
// and runs only when it failed, so a guarded call costs nothing extra while nothing goes wrong.
// Returns true when the call ran through.
//
// Running out of memory is the one failure that goes on (std::bad_alloc is rethrown): no later frame
// could do better, and frame after failing frame would log without end. It reaches the program's frame
// loop, which stops the game without writing a save of a half-run frame.
namespace Detail {
// The report of a failed call, kept out of the guarded call's own code: it is the rare path.
template <class What>
[[gnu::cold, gnu::noinline]] void ReportFailedCall(std::string_view module, What& what,
                                                   std::string_view failure,
                                                   std::string_view detail) noexcept {
    try {
        Log::Error("{}: {} failed{}{}", module, std::string(what()), failure, detail);
    } catch (...) {
        // Not even the report could be made (out of memory): the game goes on without it.
    }
}
}  // namespace Detail

template <class What, class Call>
bool Guarded(std::string_view module, What&& what, Call&& call) {
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        Detail::ReportFailedCall(module, what, ": ", e.what());
    } catch (...) {
        Detail::ReportFailedCall(module, what, " with an unknown error", "");
    }
    return false;
}

}  // namespace Engine
