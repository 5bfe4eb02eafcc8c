#pragma once

// Coroutines under the names of C++20. The web build's standard library (libc++ 13) has them only in
// <experimental/coroutine>; its compiler (clang 14) finds the traits there by itself, and the handle
// and the awaitables are named into std so that the engine's routines read the same on every build.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::noop_coroutine;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif
