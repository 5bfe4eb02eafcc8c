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

// The rare cases of Allocate and Free live apart, so that the common one (a block taken from or put
// on its list) is a few instructions with nothing to save and restore.
[[gnu::noinline]] void* AllocateSlow(std::size_t size) {
    if (size == 0)
        size = 1;
    if (size > ObjectPool::MaxBlock || t_closed)
        return ::operator new(size);
    return ::operator new((ClassOf(size) + 1) * ObjectPool::Granule);
}

[[gnu::noinline]] void FreeSlow(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (size == 0)
        size = 1;
    if (size > ObjectPool::MaxBlock || t_closed) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    FreeStack& s = t_free[c];
    if (s.count == s.capacity) {
        if (s.capacity >= ObjectPool::MaxKept) {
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
    TRIMLINE_POISON(block, (c + 1) * ObjectPool::Granule);
}

}  // namespace

void* ObjectPool::Allocate(std::size_t size) {
    // Sizes 1 to MaxBlock; t_closed only turns on once the thread's lists are gone, and they are
    // then empty, so a thread that has ended takes the slow way by itself.
    if (size - 1 < MaxBlock) {
        const std::size_t c = ClassOf(size);
        FreeStack& s = t_free[c];
        if (s.count > 0) {
            void* b = s.blocks[--s.count];
            TRIMLINE_UNPOISON(b, (c + 1) * Granule);
            return b;
        }
    }
    return AllocateSlow(size);
}

void ObjectPool::Free(void* block, std::size_t size) noexcept {
    if (block && size - 1 < MaxBlock && !t_closed) {
        const std::size_t c = ClassOf(size);
        FreeStack& s = t_free[c];
        if (s.count < s.capacity) {
            s.blocks[s.count++] = block;
            TRIMLINE_POISON(block, (c + 1) * Granule);
            return;
        }
    }
    FreeSlow(block, size);
}

std::size_t ObjectPool::KeptForTesting(std::size_t size) {
    return size == 0 || size > MaxBlock || t_closed ? 0 : t_free[ClassOf(size)].count;
}

}  // namespace Engine
