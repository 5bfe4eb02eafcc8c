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
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return Result::Failed;
    }
#if defined(__EMSCRIPTEN__)
    // In a browser, flock does nothing and every tab has files of its own: the folder is always held
    // here, and the page keeps a second tab of the game from saving with the browser's Web Locks
    // before the game starts.
    _fd = fd;
    return Result::Held;
#else
    int e = 0;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        e = errno;
        if (e != EINTR)
            break;
        e = 0;
    }
    if (e != 0) {
        ::close(fd);
        if (e == EWOULDBLOCK)
            return Result::HeldByOther;
        if (error)
            *error = std::strerror(e);
        return Result::Failed;
    }
    _fd = fd;
    return Result::Held;
#endif
}

void FolderLock::Release() {
    if (_fd < 0)
        return;
    ::close(_fd);  // closing the only descriptor of the file lets go of its lock
    _fd = -1;
}

}  // namespace Engine
