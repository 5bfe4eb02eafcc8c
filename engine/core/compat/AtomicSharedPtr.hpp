#pragma once

// std::atomic<std::shared_ptr<T>>, or the same operations on the free atomic functions of <memory>
// where the standard library (libc++ 13 of the web build) lacks the specialisation. Only what the
// engine's events use is offered: load, store and the compare-and-swap pair.

#include <atomic>
#include <memory>

namespace Engine::Compat {

#if defined(__cpp_lib_atomic_shared_ptr)
template <class T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <class T>
class AtomicSharedPtr {
public:
    AtomicSharedPtr() noexcept = default;
    AtomicSharedPtr(std::shared_ptr<T> value) noexcept : _value(std::move(value)) {}
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

    std::shared_ptr<T> load(std::memory_order order = std::memory_order_seq_cst) const noexcept {
        return std::atomic_load_explicit(&_value, order);
    }
    void store(std::shared_ptr<T> value, std::memory_order order = std::memory_order_seq_cst) noexcept {
        std::atomic_store_explicit(&_value, std::move(value), order);
    }
    bool compare_exchange_strong(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                                 std::memory_order success, std::memory_order failure) noexcept {
        return std::atomic_compare_exchange_strong_explicit(&_value, &expected, std::move(desired), success,
                                                            failure);
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                               std::memory_order success, std::memory_order failure) noexcept {
        return std::atomic_compare_exchange_weak_explicit(&_value, &expected, std::move(desired), success,
                                                          failure);
    }

private:
    std::shared_ptr<T> _value;
};
#endif

}  // namespace Engine::Compat
