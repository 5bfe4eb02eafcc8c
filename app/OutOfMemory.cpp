/*
 * Ends the process when memory runs out, called directly or by the terminate handler, which picks
 * out std::bad_alloc and passes other endings to the handler kept in g_previous.
 */
#include "app/OutOfMemory.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/Log.hpp"

namespace App {

namespace {

std::terminate_handler g_previous = nullptr;

[[noreturn]] void OnTerminate() {
    if (std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc& e) {
            StopOutOfMemory(e.what());
        } catch (...) {
        }
    }
    if (g_previous)
        g_previous();
    std::abort();
}

}  // namespace

void StopOutOfMemory(const char* what) noexcept {
    try {
        Engine::Log::Error("APP: out of memory{}{}; the game stops here and the last completed save is kept",
                           what ? " (" : "", what ? std::string(what) + ")" : std::string());
    } catch (...) {
        // Not even the line could be made: the fixed words go straight to the error stream.
        static const char kLine[] =
            "[error] APP: out of memory; the game stops here and the last completed save is kept\n";
        [[maybe_unused]] const ssize_t written = ::write(2, kLine, sizeof kLine - 1);
    }
    // _Exit does not flush the C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(kOutOfMemoryStatus);
}

void StopOutOfMemoryOnTerminate() {
    std::terminate_handler previous = std::set_terminate(OnTerminate);
    // On a second call the handler found is OnTerminate itself; keeping it as the previous one
    // would make it call itself without end.
    if (previous != OnTerminate)
        g_previous = previous;
}

}  // namespace App
