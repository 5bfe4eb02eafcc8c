#include <gtest/gtest.h>

#include <thread>

#include "engine/core/ObjectPool.hpp"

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

}  // namespace
