#include "engine/core/ObjectPool.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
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

// ---------------------------------------------------------------- objects

// Objects and components are cut one after the other from chunks of ChunkBytes, so that a template
// copy lies in a few neighbouring cache lines in the order it is made (and later walked and destroyed);
// the memory prefetcher then reads ahead of the walks. A chunk counts the blocks cut from it and those
// freed again; once all have been freed it is cut again from its start, kept for later or handed back.
// Only the thread that made a chunk cuts from it and counts in `made`; a block freed on another thread
// is counted apart, in `freedElsewhere`. When the thread ends, each of its chunks that still holds
// blocks is marked as left behind, and whichever thread frees its last block hands it back.
namespace {

// In freedElsewhere: the bit below the top one (1 << 62 with 64-bit sizes, 1 << 30 on wasm32).
constexpr std::size_t kLeftBehind = std::size_t{1} << (std::numeric_limits<std::size_t>::digits - 2);
static_assert(ObjectPool::ChunkBytes / ObjectPool::Granule < kLeftBehind,
              "a chunk's counts stay below the mark");

struct Chunk {
    std::size_t made = 0;  // blocks cut, less those freed by the thread that made the chunk
    std::atomic<std::size_t> freedElsewhere{0};
    char* bump = nullptr;
    std::uint64_t owner = 0;
    Chunk* prev = nullptr;  // the thread's chunks that hold blocks, other than the one being cut
    Chunk* next = nullptr;
};

constexpr std::size_t ChunkHeader = 64;
static_assert(sizeof(Chunk) <= ChunkHeader);

std::atomic<std::uint64_t> g_nextOwner{1};

void ReleaseChunk(Chunk* c) {
    c->~Chunk();
    TRIMLINE_UNPOISON(reinterpret_cast<char*>(c) + ChunkHeader, ObjectPool::ChunkBytes - ChunkHeader);
    ::operator delete(static_cast<void*>(c), std::align_val_t(ObjectPool::ChunkBytes));
}

// The thread that made `c` has ended: the chunk goes back now if it is empty, else when its last block
// is freed (see FreeObject).
void LeaveBehind(Chunk* c) {
    const std::size_t made = c->made;
    const std::size_t seen = c->freedElsewhere.fetch_add(kLeftBehind, std::memory_order_acq_rel);
    if (seen == made)
        ReleaseChunk(c);
}

struct ChunkCache {
    std::uint64_t id = g_nextOwner.fetch_add(1, std::memory_order_relaxed);
    Chunk* current = nullptr;
    Chunk* held = nullptr;
    std::array<Chunk*, ObjectPool::MaxSpareChunks> spare{};
    std::size_t spareCount = 0;
    bool closed = false;
    // Chunks made after this (only by other thread-local destructors) are never handed back.
    ~ChunkCache() {
        closed = true;
        for (std::size_t i = 0; i < spareCount; ++i)
            ReleaseChunk(spare[i]);
        spareCount = 0;
        while (held) {
            Chunk* c = held;
            held = c->next;
            LeaveBehind(c);
        }
        if (current)
            LeaveBehind(current);
        current = nullptr;
    }
    void Hold(Chunk* c) {
        c->prev = nullptr;
        c->next = held;
        if (held)
            held->prev = c;
        held = c;
    }
    void Unhold(Chunk* c) {
        if (c->prev)
            c->prev->next = c->next;
        else
            held = c->next;
        if (c->next)
            c->next->prev = c->prev;
    }
};
thread_local ChunkCache t_chunks;

char* ChunkStart(Chunk* c) {
    return reinterpret_cast<char*>(c) + ChunkHeader;
}
char* ChunkEnd(Chunk* c) {
    return reinterpret_cast<char*>(c) + ObjectPool::ChunkBytes;
}
std::size_t ObjectBlockSize(std::size_t size) {
    return size == 0 ? ObjectPool::Granule : (size + ObjectPool::Granule - 1) & ~(ObjectPool::Granule - 1);
}

[[gnu::noinline]] Chunk* NewChunk(ChunkCache& cache) {
    // The chunk being replaced is full and still holds blocks (an empty one is cut again from its start).
    if (cache.current && !cache.closed)
        cache.Hold(cache.current);
    void* memory = cache.spareCount > 0
                       ? cache.spare[--cache.spareCount]
                       : ::operator new(ObjectPool::ChunkBytes, std::align_val_t(ObjectPool::ChunkBytes));
    Chunk* c = new (memory) Chunk;
    c->bump = ChunkStart(c);
    c->owner = cache.id;
    TRIMLINE_POISON(ChunkStart(c), ObjectPool::ChunkBytes - ChunkHeader);
    return c;
}

}  // namespace

void* ObjectPool::AllocateObject(std::size_t size) {
    size = ObjectBlockSize(size);
    if (size > MaxBlock)
        return ::operator new(size);
    ChunkCache& cache = t_chunks;
    Chunk* c = cache.current;
    if (!c || ChunkEnd(c) - c->bump < static_cast<std::ptrdiff_t>(size))
        cache.current = c = NewChunk(cache);
    void* block = c->bump;
    c->bump += size;
    ++c->made;
    TRIMLINE_UNPOISON(block, size);
    return block;
}

void ObjectPool::FreeObject(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    size = ObjectBlockSize(size);
    if (size > MaxBlock) {
        ::operator delete(block);
        return;
    }
    TRIMLINE_POISON(block, size);
    Chunk* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(ChunkBytes - 1));
    ChunkCache& cache = t_chunks;
    if (c->owner != cache.id || cache.closed) {
        const std::size_t seen = c->freedElsewhere.fetch_add(1, std::memory_order_acq_rel) + 1;
        if ((seen & kLeftBehind) && (seen & ~kLeftBehind) == c->made)
            ReleaseChunk(c);
        return;
    }
    if (--c->made != c->freedElsewhere.load(std::memory_order_acquire))
        return;
    if (c == cache.current) {
        c->made = 0;
        c->freedElsewhere.store(0, std::memory_order_relaxed);
        c->bump = ChunkStart(c);
        return;
    }
    cache.Unhold(c);
    if (cache.spareCount < MaxSpareChunks) {
        cache.spare[cache.spareCount++] = c;
    } else {
        ReleaseChunk(c);
    }
}

// ---------------------------------------------------------------- blocks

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
