/*
 * Exercises the queue that carries callbacks to the main thread: Post stores them from any thread,
 * and Drain runs those waiting and returns how many it took. The tests pin down the order, nested
 * posts and drains, exceptions, the thread a drain may come from, and Clear.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"
#include "services/MainThreadQueue.hpp"
#include "WebSkip.hpp"

using Services::MainThreadQueue;

namespace {

TEST(MainThreadQueue, RunsInPostingOrderAndLeavesLaterPostsForTheNextDrain) {
    MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.Post([&] { ran.push_back("a"); });
    queue.Post([&] {
        ran.push_back("b");
        queue.Post([&] { ran.push_back("posted by b"); });
        EXPECT_EQ(queue.Drain(), 0u);  // a drain from inside a callback runs nothing
    });
    queue.Post([&] { ran.push_back("c"); });
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    // The post made by b waited: the drain took the three callbacks present when it began, so a
    // callback that posts again cannot keep one drain going for ever.
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran.back(), "posted by b");
}

TEST(MainThreadQueue, AThrowingCallbackIsLoggedAndTheRestRun) {
    Engine::LogCapture log;
    MainThreadQueue queue;
    int after = 0;
    queue.Post([] { throw std::runtime_error("banner exploded"); });
    queue.Post([&] { ++after; });
    // The callback that threw is counted too, so the result is callbacks taken, not callbacks that
    // succeeded.
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "SERVICES: a service callback failed: banner exploded"));
}

TEST(MainThreadQueue, PostsFromOtherThreadsRunOnTheMainThreadOnly) {
    TRIMLINE_SKIP_ON_WEB("threads");
    MainThreadQueue queue;
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            queue.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
        // Drained from the wrong thread: refused.
        Engine::LogCapture log;
        // The refused drain leaves the 100 callbacks in place; the main thread gets them all
        // below.
        EXPECT_EQ(queue.Drain(), 0u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SERVICES: the callback queue was drained off"));
    });
    // Joining first means that all posts are in before the counts are read.
    poster.join();
    EXPECT_EQ(queue.PostedFromOtherThreads(), 100u);
    EXPECT_EQ(queue.Drain(), 100u);
    ASSERT_EQ(ranOn.size(), 100u);
    for (auto id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainThreadQueue, ClearDropsWithoutRunning) {
    MainThreadQueue queue;
    bool ran = false;
    queue.Post([&] { ran = true; });
    queue.Clear();
    EXPECT_EQ(queue.Drain(), 0u);
    EXPECT_FALSE(ran);
}

}  // namespace
