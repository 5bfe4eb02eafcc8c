#include "engine/core/FileUtil.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace Engine {

namespace fs = std::filesystem;

namespace {

FileFaultHook& TheHook() {
    static FileFaultHook hook;
    return hook;
}
// Counted across threads: the balancing tool plays on several at once.
std::atomic<long> g_opCount{0};
std::atomic<long> g_changeCount{0};

// Every file operation below asks here first: 0 lets it run, anything else is the errno it fails with.
int InjectedFault(FileOp op, const fs::path& file) {
    // What the hook itself reads (a test looking at a file) is not one of the operations it judges.
    thread_local bool inHook = false;
    if (inHook)
        return 0;
    const long count = ++g_opCount;
    const FileFaultHook& hook = TheHook();
    if (!hook)
        return 0;
    inHook = true;
    const int e = hook(op, count, file);
    inHook = false;
    return e;
}

std::string Failed(FileOp op, int err) {
    return std::string(FileOpName(op)) + " failed: " + std::strerror(err);
}

void RemoveQuietly(const fs::path& file) {
    if (InjectedFault(FileOp::Remove, file) == 0) ::unlink(file.c_str());
}

int Rename(const fs::path& from, const fs::path& to) {
    if (const int e = InjectedFault(FileOp::Rename, from)) return e;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Writes `contents` to a new `temp` and flushes it to the disk; on failure the file is removed again.
bool WriteAndFlush(const fs::path& temp, std::string_view contents, std::string* error) {
    auto fail = [&](FileOp op, int err, int fd) {
        if (fd >= 0) ::close(fd);
        RemoveQuietly(temp);
        if (error) *error = Failed(op, err);
        return false;
    };
    int fd = -1;
    if (const int e = InjectedFault(FileOp::Open, temp)) return fail(FileOp::Open, e, -1);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(FileOp::Open, errno, -1);
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        if (const int e = InjectedFault(FileOp::Write, temp)) return fail(FileOp::Write, e, fd);
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(FileOp::Write, n == 0 ? EIO : errno, fd);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (const int e = InjectedFault(FileOp::Flush, temp)) return fail(FileOp::Flush, e, fd);
    if (::fsync(fd) != 0) return fail(FileOp::Flush, errno, fd);
    const int e = InjectedFault(FileOp::Close, temp);
    if (e != 0) {
        ::close(fd);
        return fail(FileOp::Close, e, -1);
    }
    if (::close(fd) != 0) return fail(FileOp::Close, errno, -1);
    return true;
}

// Keeps the current `file` as `backup`: linked (no copy) where the disk allows it, else copied.
bool KeepPrevious(const fs::path& file, const fs::path& backup, std::string* error) {
    // A write that failed after its backup leaves the two linked; a rename between two links of one
    // file would do nothing and leave the new link behind.
    std::error_code ec;
    if (fs::equivalent(file, backup, ec)) return true;
    const fs::path temp = backup.string() + ".tmp";
    RemoveQuietly(temp);  // left by a write that stopped half-way
    int e = InjectedFault(FileOp::Link, file);
    if (e == 0 && ::link(file.c_str(), temp.c_str()) != 0) e = errno;
    if (e != 0) {
        std::string why;
        auto text = ReadFile(file, &why);
        if (!text) {
            if (error) *error = "it cannot be read: " + why;
            return false;
        }
        if (!WriteAndFlush(temp, *text, error)) return false;
    }
    if (const int r = Rename(temp, backup)) {
        RemoveQuietly(temp);
        if (error) *error = Failed(FileOp::Rename, r);
        return false;
    }
    return true;
}

}  // namespace

const char* FileOpName(FileOp op) {
    switch (op) {
        case FileOp::Open: return "open";
        case FileOp::Write: return "write";
        case FileOp::Flush: return "flush";
        case FileOp::Close: return "close";
        case FileOp::Link: return "link";
        case FileOp::Rename: return "rename";
        case FileOp::Remove: return "remove";
        case FileOp::SyncFolder: return "folder sync";
        case FileOp::Read:
            return "read";
    }
    return "file operation";
}

void SetFileFaultHookForTesting(FileFaultHook hook) {
    TheHook() = std::move(hook);
    g_opCount = 0;
}

long FileOpCountForTesting() { return g_opCount; }

long FileChangeCount() { return g_changeCount; }

std::optional<std::string> ReadFile(const fs::path& file, std::string* error, std::size_t maxBytes) {
    auto fail = [&](std::string why, int fd) -> std::optional<std::string> {
        if (fd >= 0) ::close(fd);
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The seam's read: EACCES here stands for a file closed to this user, which root never sees.
    if (const int e = InjectedFault(FileOp::Read, file))
        return fail(std::strerror(e), -1);
    // Not blocking: a FIFO in a file's place would otherwise wait for a writer forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno), -1);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno), fd);
    if (!S_ISREG(info.st_mode)) return fail("not a regular file", fd);
    // The size a file says it has is only a hint (a file can grow while it is read, and some have
    // none); what is read stops one byte past the limit.
    std::string text;
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), maxBytes) + 1);
    std::size_t used = 0;
    while (true) {
        if (used == text.size()) {
            if (used > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes", fd);
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno), fd);
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes", -1);
    text.resize(used);
    return text;
}

bool WriteFileAtomically(const fs::path& file, std::string_view contents, std::string* error,
                         const AtomicWriteOptions& options) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    if (!WriteAndFlush(temp, contents, error)) return false;
    if (!options.backup.empty() && fs::exists(file, ec)) {
        std::string why;
        if (!KeepPrevious(file, options.backup, &why) && options.backupError)
            *options.backupError =
                "could not keep " + file.string() + " as " + options.backup.string() + " (" + why + ")";
    }
    if (const int e = Rename(temp, file)) {
        RemoveQuietly(temp);
        if (error) *error = Failed(FileOp::Rename, e);
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (InjectedFault(FileOp::SyncFolder, dir) == 0) {
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    ++g_changeCount;
    return true;
}

bool RemoveFile(const fs::path& file, std::string* error) {
    int e = InjectedFault(FileOp::Remove, file);
    if (e == 0 && ::unlink(file.c_str()) != 0 && errno != ENOENT) e = errno;
    if (e != 0 && error) *error = Failed(FileOp::Remove, e);
    if (e == 0) ++g_changeCount;
    return e == 0;
}

std::optional<fs::path> KeepAside(const fs::path& file, std::string_view reason, std::string* error) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    fs::path target;
    std::error_code ec;
    for (int i = 0; i < 1000; ++i) {
        target = i == 0 ? fmt::format("{}.{}-{}", file.string(), reason, stamp)
                        : fmt::format("{}.{}-{}-{}", file.string(), reason, stamp, i);
        if (!fs::exists(target, ec)) break;
    }
    if (const int e = Rename(file, target)) {
        if (error) *error = Failed(FileOp::Rename, e);
        return std::nullopt;
    }
    ++g_changeCount;
    return target;
}

}  // namespace Engine
