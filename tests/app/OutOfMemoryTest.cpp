// Running out of memory ends the game at once with its own status and one line that says so, whether
// the frame loop caught it or it reached std::terminate (through a noexcept function, or on a thread).
#include <gtest/gtest.h>

#include <new>
#include <thread>

#include "app/OutOfMemory.hpp"

namespace {

TEST(OutOfMemory, TheGameStopsWithItsOwnStatusAndSaysSo) {
    EXPECT_EXIT(
        App::StopOnOutOfMemory([] { throw std::bad_alloc(); }),
        testing::ExitedWithCode(App::kOutOfMemoryStatus),
        "\\[error\\] APP: out of memory \\(std::bad_alloc\\); the game stops here and the last completed "
        "save is kept");
    EXPECT_EXIT(
        {
            App::StopOutOfMemoryOnTerminate();
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        testing::ExitedWithCode(App::kOutOfMemoryStatus), "APP: out of memory");
    // What runs through is passed on.
    EXPECT_EQ(App::StopOnOutOfMemory([] { return 7; }), 7);
}

}  // namespace
