#include "engine/core/FolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/FileUtil.hpp"

namespace Engine {

namespace {

#if !defined(__EMSCRIPTEN__)
// flock without waiting: 0, or the error number (EWOULDBLOCK: another holds it).
int LockNow(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

}  // namespace

FolderLock::~FolderLock() {
    Release();
}

FolderLock::Result FolderLock::Take(const std::filesystem::path& folder, std::string* error) {
    Release();
    auto failed = [&](std::string why) {
        Release();
        if (error)
            *error = std::move(why);
        return Result::Failed;
    };
    std::string why;
    if (!PreparePrivateFolder(folder, &why))
        return failed(why);

#if defined(__EMSCRIPTEN__)
    // In a browser, flock does nothing and every tab has files of its own: the folder is always held
    // here, and the page keeps a second tab of the game from saving with the browser's Web Locks
    // before the game starts.
    FileError webError;
    _fd = OpenRegularFile(folder / FileName, O_RDWR | O_CREAT, &webError);
    if (_fd < 0)
        return failed("cannot open the lock file " + (folder / FileName).string() + ": " + webError.text);
    return Result::Held;
#else
    auto heldByOther = [&] {
        Release();
        return Result::HeldByOther;
    };

    // The folder first: deleting the lock file cannot undo a lock on the folder itself.
    _folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (_folderFd < 0)
        return failed("cannot open the private data folder " + folder.string() + ": " + std::strerror(errno));
    if (const int e = LockNow(_folderFd)) {
        if (e == EWOULDBLOCK)
            return heldByOther();
        // A file system that locks no folder (some network ones): the lock file holds alone.
        ::close(_folderFd);
        _folderFd = -1;
    }

    const std::filesystem::path file = folder / FileName;
    // The file may be deleted or replaced between its open and its lock: the lock counts only on the
    // file that still has the name once it is taken.
    for (int attempt = 0; attempt < 5; ++attempt) {
        FileError openError;
        const int fd = OpenRegularFile(file, O_RDWR | O_CREAT, &openError);
        if (fd < 0) {
            if (openError.kind == FileError::Kind::NotRegular)
                return failed("the lock file " + file.string() + " is " + openError.text +
                              "; remove it to let the game save in this folder");
            return failed("cannot open the lock file " + file.string() + ": " + openError.text);
        }
        if (const int e = LockNow(fd)) {
            ::close(fd);
            if (e == EWOULDBLOCK)
                return heldByOther();
            return failed("cannot lock " + file.string() + ": " + std::strerror(e));
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::lstat(file.c_str(), &named) == 0 && SameEntry(locked, named)) {
            _fd = fd;
            return Result::Held;
        }
        ::close(fd);
    }
    return failed("the lock file " + file.string() +
                  " keeps being replaced; another program is at work there");
#endif
}

void FolderLock::Release() {
    // Closing the only descriptor of a file lets go of its lock.
    if (_fd >= 0)
        ::close(_fd);
    if (_folderFd >= 0)
        ::close(_folderFd);
    _fd = _folderFd = -1;
}

}  // namespace Engine
