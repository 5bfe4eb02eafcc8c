// Linked into the web build's programs that run under node (trimline_node_program in cmake/Web.cmake),
// so that they see the process they run in as a native program sees its own.
//
// - getpid: emscripten gives 42 to every process, and the suites name their temporary folders after
//   the process id so that the programs ctest runs side by side keep apart.
// - isatty: emscripten takes its standard streams for terminals even when they are redirected to a
//   file, and the log would then colour its lines; node knows.

#include <emscripten.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

EM_JS(int, NodeProcessId, (), { return process.pid; });
// The standard streams are node's own; other descriptors are files the program opened.
EM_JS(int, NodeIsATerminal, (int fd), { return fd <= 2 && require('tty').isatty(fd) ? 1 : 0; });

}  // namespace

extern "C" pid_t getpid(void) {
    return static_cast<pid_t>(NodeProcessId());
}

extern "C" int isatty(int fd) {
    return NodeIsATerminal(fd);
}
