/*
 * Takes an exclusive flock on a file in the given folder, without waiting, and keeps the open
 * descriptor in _fd as the sign of holding it. Take first drops any earlier lock and stores the
 * descriptor only once the new lock is won, so a failed Take leaves the object holding nothing.
 */
#include "engine/core/FolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

FolderLock::~FolderLock() {
    Release();
}

FolderLock::Result FolderLock::Take(const std::filesystem::path& folder, std::string* error) {
    Release();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return Result::Failed;
    }
    const std::filesystem::path file = folder / FileName;
    // Without O_CLOEXEC a program started from this process would inherit the descriptor and keep
    // the folder locked after Release.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return Result::Failed;
    }
    int e = 0;
    // A signal may interrupt flock: EINTR is cleared and tried again, while another error stays in
    // e, as close may change errno.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        e = errno;
        if (e != EINTR)
            break;
        e = 0;
    }
    if (e != 0) {
        ::close(fd);
        // A second FolderLock in this same process gets this answer too, since each open is locked
        // on its own.
        if (e == EWOULDBLOCK)
            return Result::HeldByOther;
        if (error)
            *error = std::strerror(e);
        return Result::Failed;
    }
    _fd = fd;
    return Result::Held;
}

void FolderLock::Release() {
    if (_fd < 0)
        return;
    ::close(_fd);  // closing the only descriptor of the file lets go of its lock
    _fd = -1;
}

}  // namespace Engine
