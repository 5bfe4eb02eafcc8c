#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/FolderLock.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;
using Engine::FolderLock;

namespace {

// Returns a path that does not exist yet: leftovers are deleted and nothing is created. The
// process id keeps test runs going on at the same time apart.
fs::path Folder(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("trimline-lock-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    return folder;
}

TEST(FolderLock, OneHolderAtATimeAndTheNextOnceItLetsGo) {
    TRIMLINE_SKIP_ON_WEB("flock (the page holds the folder with Web Locks)");
    const fs::path folder = Folder("two") / "private";  // not there yet: made by the first
    FolderLock first;
    FolderLock second;
    ASSERT_EQ(first.Take(folder), FolderLock::Result::Held);
    EXPECT_TRUE(fs::exists(folder / FolderLock::FileName));
    EXPECT_EQ(second.Take(folder), FolderLock::Result::HeldByOther);
    EXPECT_FALSE(second.IsHeld());
    // Another folder is another lock.
    FolderLock elsewhere;
    EXPECT_EQ(elsewhere.Take(Folder("other")), FolderLock::Result::Held);
    first.Release();
    EXPECT_EQ(second.Take(folder), FolderLock::Result::Held);
    {
        FolderLock third;
        EXPECT_EQ(third.Take(folder), FolderLock::Result::HeldByOther);
    }
    fs::remove_all(folder.parent_path());
    fs::remove_all(Folder("other"));
}

// A process killed while it holds the folder leaves no lock behind: the next start takes it.
TEST(FolderLock, AKilledHolderLeavesTheFolderFree) {
    TRIMLINE_SKIP_ON_WEB("fork and signals");
    const fs::path folder = Folder("killed");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        FolderLock lock;
        const char held = lock.Take(folder) == FolderLock::Result::Held ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    FolderLock mine;
    EXPECT_EQ(mine.Take(folder), FolderLock::Result::HeldByOther);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(mine.Take(folder), FolderLock::Result::Held);
    ::close(ready[0]);
    ::close(ready[1]);
    fs::remove_all(folder);
}

// Deleting the lock file, or putting a new one in its place, while a game holds the folder does not
// let a second game in: the folder itself stays locked.
TEST(FolderLock, ASecondHolderIsRefusedWhenTheLockFileIsDeletedOrReplaced) {
    TRIMLINE_SKIP_ON_WEB("flock (the page's Web Locks stand in there)");
    const fs::path folder = Folder("deleted");
    FolderLock first;
    ASSERT_EQ(first.Take(folder), FolderLock::Result::Held);
    fs::remove(folder / FolderLock::FileName);
    FolderLock second;
    EXPECT_EQ(second.Take(folder), FolderLock::Result::HeldByOther);
    std::FILE* f = std::fopen((folder / FolderLock::FileName).c_str(), "w");
    std::fclose(f);
    EXPECT_EQ(second.Take(folder), FolderLock::Result::HeldByOther);
    // The same from another process, as a second game would be.
    const pid_t child = ::fork();
    if (child == 0) {
        fs::remove(folder / FolderLock::FileName);
        FolderLock other;
        ::_exit(other.Take(folder) == FolderLock::Result::HeldByOther ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process took the folder";
    first.Release();
    EXPECT_EQ(second.Take(folder), FolderLock::Result::Held);
    fs::remove_all(folder);
}

TEST(FolderLock, AFolderThatCannotBeMadeIsAFailureWithTheReason) {
    const fs::path base = Folder("file");
    fs::create_directories(base);
    {
        std::FILE* f = std::fopen((base / "taken").c_str(), "w");
        std::fclose(f);
    }
    FolderLock lock;
    std::string error;
    EXPECT_EQ(lock.Take(base / "taken" / "private", &error), FolderLock::Result::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(lock.IsHeld());
    fs::remove_all(base);
}

#if defined(__EMSCRIPTEN__)
// In a browser every tab has files of its own and flock does nothing: the folder is always held and
// its lock file made as on the desktop, and the page's Web Locks keep a second tab from saving.
TEST(FolderLock, OnTheWebTheFolderIsAlwaysHeld) {
    const fs::path folder = Folder("web");
    FolderLock first;
    FolderLock second;
    EXPECT_EQ(first.Take(folder), FolderLock::Result::Held);
    EXPECT_TRUE(fs::exists(folder / FolderLock::FileName));
    EXPECT_EQ(second.Take(folder), FolderLock::Result::Held);
    EXPECT_TRUE(second.IsHeld());
    second.Release();
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(first.IsHeld());
    fs::remove_all(folder);
}
#endif

}  // namespace
