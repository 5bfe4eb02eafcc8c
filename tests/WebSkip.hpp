#pragma once

#include <gtest/gtest.h>

// The web build's suites run under node without threads (no -pthread), with the host's files reached
// through emscripten's file system: no fork, no flock, no FIFOs, no signals, no other processes.
// A test that needs one of these starts with TRIMLINE_SKIP_ON_WEB("what it needs") and is reported as
// skipped there, with the reason; natively it runs as always.
#if defined(__EMSCRIPTEN__)
#define TRIMLINE_SKIP_ON_WEB(reason) GTEST_SKIP() << "not on the web build: " << (reason)
#else
#define TRIMLINE_SKIP_ON_WEB(reason) static_cast<void>(0)
#endif
