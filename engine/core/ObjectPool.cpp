#include "engine/core/ObjectPool.hpp"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TRIMLINE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TRIMLINE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TRIMLINE_POISON(p, n) ((void)(p), (void)(n))
#define TRIMLINE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Engine {

namespace {

constexpr std::size_t ClassCount = ObjectPool::MaxBlock / ObjectPool::Granule;

// A stack of free blocks per size. The blocks' addresses are kept apart from the blocks, so that
// taking one does not read the block's own (often cold) memory. Plain data, so that it can still be
// read while the thread's destructors run.
struct FreeStack {
    void** blocks;
    std::size_t count;
    std::size_t capacity;
};
thread_local std::array<FreeStack, ClassCount> t_free{};
thread_local bool t_closed = false;

// Hands the thread's kept blocks back to the heap when the thread ends; blocks freed after that go
// straight to the heap.
struct Reaper {
    ~Reaper() {
        t_closed = true;
        for (std::size_t c = 0; c < ClassCount; ++c) {
            FreeStack& s = t_free[c];
            for (std::size_t i = 0; i < s.count; ++i) {
                TRIMLINE_UNPOISON(s.blocks[i], (c + 1) * ObjectPool::Granule);
                ::operator delete(s.blocks[i]);
            }
            ::operator delete(s.blocks);
            s = FreeStack{};
        }
    }
};
thread_local Reaper t_reaper;

std::size_t ClassOf(std::size_t size) {
    return (size + ObjectPool::Granule - 1) / ObjectPool::Granule - 1;
}

}  // namespace

void* ObjectPool::Allocate(std::size_t size) {
    if (size == 0)
        size = 1;
    if (size > MaxBlock || t_closed)
        return ::operator new(size);
    const std::size_t c = ClassOf(size);
    FreeStack& s = t_free[c];
    if (s.count > 0) {
        void* b = s.blocks[--s.count];
        TRIMLINE_UNPOISON(b, (c + 1) * Granule);
        return b;
    }
    return ::operator new((c + 1) * Granule);
}

void ObjectPool::Free(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (size == 0)
        size = 1;
    if (size > MaxBlock || t_closed) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    FreeStack& s = t_free[c];
    if (s.count == s.capacity) {
        if (s.capacity >= MaxKept) {
            ::operator delete(block);
            return;
        }
        (void)&t_reaper;  // the thread's first kept block sets up its clean-up
        const std::size_t capacity = s.capacity ? s.capacity * 2 : 64;
        void** blocks = static_cast<void**>(::operator new(capacity * sizeof(void*), std::nothrow));
        if (!blocks) {
            ::operator delete(block);
            return;
        }
        for (std::size_t i = 0; i < s.count; ++i)
            blocks[i] = s.blocks[i];
        ::operator delete(s.blocks);
        s.blocks = blocks;
        s.capacity = capacity;
    }
    s.blocks[s.count++] = block;
    TRIMLINE_POISON(block, (c + 1) * Granule);
}

std::size_t ObjectPool::KeptForTesting(std::size_t size) {
    return size == 0 || size > MaxBlock || t_closed ? 0 : t_free[ClassOf(size)].count;
}

}  // namespace Engine
