#pragma once

// Whether this build may start threads. The web build is made without -pthread (a page would need
// cross-origin isolation for threads), so there a std::thread would only fail when started: the code
// that would start one runs its work on the main loop instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TRIMLINE_HAS_THREADS 0
#else
#define TRIMLINE_HAS_THREADS 1
#endif
