// Linked into the web build's test programs only, which run under node.
//
// Emscripten's getpid gives 42 in every process, and the suites name their temporary folders after
// the process id so that the programs ctest runs side by side keep apart; under node the real id of
// the node process is at hand.

#include <emscripten.h>
#include <sys/types.h>

EM_JS(int, TrimlineNodeProcessId, (), { return process.pid; });

extern "C" pid_t getpid(void) {
    return static_cast<pid_t>(TrimlineNodeProcessId());
}
