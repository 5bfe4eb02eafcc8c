#pragma once

#include <cstddef>

namespace Engine {

// Small blocks for the engine's objects, components and life tokens, kept on free lists by size once
// freed, so that a level that copies hundreds of templates after clearing the last one's takes its
// memory back from the lists instead of from the heap. Each thread has its own lists (a block freed on
// another thread joins that thread's lists); a thread's lists go back to the heap when it ends.
// Blocks over MaxBlock bytes come from the heap directly.
class ObjectPool {
public:
    static constexpr std::size_t Granule = 16;
    static constexpr std::size_t MaxBlock = 1024;
    // Blocks kept per size; the rest go back to the heap.
    static constexpr std::size_t MaxKept = 8192;

    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;

    // Objects and components: cut in the order they are made from chunks of ChunkBytes (see
    // ObjectPool.cpp). Blocks over MaxBlock bytes come from the heap directly.
    static constexpr std::size_t ChunkBytes = 64 * 1024;
    // Empty chunks kept per thread; the rest go back to the heap.
    static constexpr std::size_t MaxSpareChunks = 32;
    static void* AllocateObject(std::size_t size);
    static void FreeObject(void* block, std::size_t size) noexcept;
    // Blocks of this size on the calling thread's free list.
    static std::size_t KeptForTesting(std::size_t size);
    // The failure seam for tests: the n-th chunk the calling thread takes from the heap from now on
    // throws std::bad_alloc, as an exhausted heap would (counted from 1; 0 turns it off). Chunks kept
    // for later are taken without counting.
    static void FailChunkAllocationForTesting(long n);
};

// An allocator on the pool, for std::allocate_shared.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(ObjectPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { ObjectPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace Engine
