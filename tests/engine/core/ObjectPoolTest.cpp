#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/ObjectPool.hpp"
#include "WebSkip.hpp"

using namespace Engine;

namespace {

TEST(ObjectPool, FreedBlocksAreTakenAgainBySize) {
    struct Case {
        std::size_t size, sameClass;
    };
    for (const Case c : {Case{1, 16}, Case{40, 33}, Case{ObjectPool::MaxBlock, ObjectPool::MaxBlock - 15}}) {
        void* a = ObjectPool::Allocate(c.size);
        const std::size_t kept = ObjectPool::KeptForTesting(c.size);
        ObjectPool::Free(a, c.size);
        EXPECT_EQ(ObjectPool::KeptForTesting(c.size), kept + 1) << c.size;
        void* b = ObjectPool::Allocate(c.sameClass);  // a size of the same class takes the same block
        EXPECT_EQ(b, a) << c.size;
        EXPECT_EQ(ObjectPool::KeptForTesting(c.size), kept) << c.size;
        ObjectPool::Free(b, c.sameClass);
    }
    // Larger blocks go back to the heap.
    void* big = ObjectPool::Allocate(ObjectPool::MaxBlock + 1);
    ObjectPool::Free(big, ObjectPool::MaxBlock + 1);
    EXPECT_EQ(ObjectPool::KeptForTesting(ObjectPool::MaxBlock + 1), 0u);
}

TEST(ObjectPool, BlocksMayBeFreedOnAnotherThread) {
    TRIMLINE_SKIP_ON_WEB("threads");
    // The last reference to a life token may end on any thread: its block joins that thread's lists,
    // which go back to the heap when the thread ends (the sanitizer build sees any misuse).
    void* fromMain = ObjectPool::Allocate(48);
    void* fromThread = nullptr;
    std::thread([&] {
        fromThread = ObjectPool::Allocate(48);
        ObjectPool::Free(fromMain, 48);
        EXPECT_EQ(ObjectPool::KeptForTesting(48), 1u);
    }).join();
    ObjectPool::Free(fromThread, 48);
    void* again = ObjectPool::Allocate(48);
    EXPECT_EQ(again, fromThread);
    ObjectPool::Free(again, 48);
}

// Objects are cut one after the other in the order they are made; a chunk whose blocks have all been
// freed is cut again from its start, also when some were freed on another thread, and a chunk that
// lives on after its thread has ended still takes its blocks back on this one.
TEST(ObjectPool, ObjectsAreCutInOrderAndChunksAreCutAgainOnceEmpty) {
    TRIMLINE_SKIP_ON_WEB("threads");
    constexpr std::size_t sizes[] = {424, 72, 168, 1024, 24};
    std::vector<char*> blocks;
    for (std::size_t size : sizes) blocks.push_back(static_cast<char*>(ObjectPool::AllocateObject(size)));
    const bool oneChunk = blocks.back() - blocks.front() < static_cast<std::ptrdiff_t>(ObjectPool::ChunkBytes);
    if (oneChunk) {
        EXPECT_EQ(blocks[1] - blocks[0], 432);  // sizes in whole granules
        EXPECT_EQ(blocks[2] - blocks[1], 80);
        EXPECT_EQ(blocks[3] - blocks[2], 176);
        EXPECT_EQ(blocks[4] - blocks[3], 1024);
    }
    std::thread([&] { ObjectPool::FreeObject(blocks[1], sizes[1]); }).join();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i != 1) ObjectPool::FreeObject(blocks[i], sizes[i]);
    // Larger blocks come from the heap, and go back to it.
    void* big = ObjectPool::AllocateObject(ObjectPool::MaxBlock + 1);
    ObjectPool::FreeObject(big, ObjectPool::MaxBlock + 1);

    std::vector<void*> fromThread;
    std::thread([&] {
        for (std::size_t size : sizes) fromThread.push_back(ObjectPool::AllocateObject(size));
    }).join();
    for (std::size_t i = 0; i < fromThread.size(); ++i) ObjectPool::FreeObject(fromThread[i], sizes[i]);
    if (oneChunk) {
        void* again = ObjectPool::AllocateObject(sizes[0]);
        EXPECT_EQ(again, blocks[0]);
        ObjectPool::FreeObject(again, sizes[0]);
    }
}

}  // namespace
