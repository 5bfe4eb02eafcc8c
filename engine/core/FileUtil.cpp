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

// What an entry is when it is no regular file, for the messages.
const char* EntryKind(mode_t mode) {
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "no file";
}

// "a FIFO, not a regular file": the files of the private folder say what stands in their place; the
// designer data says only "not a regular file".
std::string NotRegular(mode_t mode, bool followLinks) {
    return followLinks ? std::string("not a regular file")
                       : std::string(EntryKind(mode)) + ", not a regular file";
}

void SetError(FileError* error, FileError::Kind kind, int number, std::string text) {
    if (!error)
        return;
    error->kind = kind;
    error->number = number;
    error->text = std::move(text);
}

// open(2) that never waits: a FIFO without a writer would otherwise hold the thread for good, and a
// device or a folder is no file. Where links are not followed, a link in the file's place is
// refused too. The descriptor returned is of a regular file and blocks again.
int OpenNoWait(const fs::path& file, int flags, bool followLinks, FileError* error) {
    const int how = flags | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    int fd = -1;
    do {
        fd = ::open(file.c_str(), how, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT) {
            SetError(error, FileError::Kind::Missing, e, std::strerror(e));
            return -1;
        }
        // A link under O_NOFOLLOW (ELOOP), a socket or a FIFO without a reader (ENXIO), a folder
        // opened to write (EISDIR): what stands there is the fault, not the system.
        struct stat entry {};
        const int looked = followLinks ? ::stat(file.c_str(), &entry) : ::lstat(file.c_str(), &entry);
        if (looked == 0 && !S_ISREG(entry.st_mode))
            SetError(error, FileError::Kind::NotRegular, e, NotRegular(entry.st_mode, followLinks));
        else
            SetError(error, FileError::Kind::System, e, std::strerror(e));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int e = errno;
        ::close(fd);
        SetError(error, FileError::Kind::System, e, std::strerror(e));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        SetError(error, FileError::Kind::NotRegular, 0, NotRegular(info.st_mode, followLinks));
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int e = errno;
        ::close(fd);
        SetError(error, FileError::Kind::System, e, std::strerror(e));
        return -1;
    }
    return fd;
}

// Reads the whole of a file, at most `maxBytes` of it.
std::optional<std::string> ReadWhole(const fs::path& file, bool followLinks, FileError* error,
                                     std::size_t maxBytes) {
    const int fd = OpenNoWait(file, O_RDONLY, followLinks, error);
    if (fd < 0)
        return std::nullopt;
    auto fail = [&](FileError::Kind kind, int number, std::string why, std::uintmax_t size = 0) {
        ::close(fd);
        SetError(error, kind, number, std::move(why));
        if (error)
            error->size = size;
        return std::nullopt;
    };
    struct stat info {};
    ::fstat(fd, &info);
    const auto claimed = static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0));
    auto tooLarge = [&](std::size_t read) {
        return fail(FileError::Kind::TooLarge, 0, "larger than " + std::to_string(maxBytes) + " bytes",
                    std::max<std::uintmax_t>(claimed, read));
    };
    // The size a file says it has is only a hint (a file can grow while it is read, and some have
    // none); what is read stops one byte past the limit.
    std::string text;
    text.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(claimed, maxBytes)) + 1);
    std::size_t used = 0;
    while (true) {
        if (used == text.size()) {
            if (used > maxBytes)
                return tooLarge(used);
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            return fail(FileError::Kind::System, e, std::strerror(e));
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes)
        return tooLarge(used);
    ::close(fd);
    text.resize(used);
    return text;
}

// Creates `temp` afresh for writing. Whatever has its name (a file left by a write that stopped
// half-way, a link, a FIFO) is removed first, never opened: unlink takes the entry itself, not what
// a link points to. An error number on failure.
int CreateFresh(const fs::path& temp, int& fd) {
    for (int attempt = 0;; ++attempt) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            return 0;
        const int e = errno;
        if (e == EINTR)
            continue;
        if (e != EEXIST || attempt == 2)
            return e;
        if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
            return errno;
    }
}

// Writes `contents` to a new `temp` and flushes it to the disk; on failure the file is removed again.
bool WriteAndFlush(const fs::path& temp, std::string_view contents, std::string* error, bool flush = true) {
    auto fail = [&](FileOp op, int err, int fd) {
        if (fd >= 0) ::close(fd);
        if (op != FileOp::Open)
            RemoveQuietly(temp);  // a failed open made nothing to remove
        if (error) *error = Failed(op, err);
        return false;
    };
    int fd = -1;
    if (const int e = InjectedFault(FileOp::Open, temp)) return fail(FileOp::Open, e, -1);
    if (const int e = CreateFresh(temp, fd))
        return fail(FileOp::Open, e, -1);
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
    if (flush) {
        if (const int e = InjectedFault(FileOp::Flush, temp))
            return fail(FileOp::Flush, e, fd);
        if (::fsync(fd) != 0)
            return fail(FileOp::Flush, errno, fd);
    }
    const int e = InjectedFault(FileOp::Close, temp);
    if (e != 0) {
        ::close(fd);
        return fail(FileOp::Close, e, -1);
    }
    if (::close(fd) != 0) return fail(FileOp::Close, errno, -1);
    return true;
}

// Links `file` under the new name `temp` (a leftover of that name is removed first). An error number
// on failure.
int LinkFresh(const fs::path& file, const fs::path& temp) {
    for (int attempt = 0;; ++attempt) {
        if (::link(file.c_str(), temp.c_str()) == 0)
            return 0;
        const int e = errno;
        if (e != EEXIST || attempt == 2)
            return e;
        if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
            return errno;
    }
}

// Keeps the current `file` as `backup`: linked (no copy) where the disk allows it, else copied. Only
// a regular file is kept, and neither name is followed through a link.
bool KeepPrevious(const fs::path& file, const fs::path& backup, std::string* error) {
    struct stat current {};
    if (::lstat(file.c_str(), &current) != 0) {
        if (error)
            *error = std::string("it cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(current.st_mode)) {
        if (error)
            *error = "it is " + NotRegular(current.st_mode, false);
        return false;
    }
    // A write that failed after its backup leaves the two linked; a rename between two links of one
    // file would do nothing and leave the new link behind.
    struct stat kept {};
    if (::lstat(backup.c_str(), &kept) == 0 && kept.st_dev == current.st_dev && kept.st_ino == current.st_ino)
        return true;
    const fs::path temp = backup.string() + ".tmp";
    int e = InjectedFault(FileOp::Link, file);
    if (e == 0)
        e = LinkFresh(file, temp);
    if (e != 0) {
        FileError why;
        auto text = ReadWhole(file, false, &why, kReadFileLimit);
        if (!text) {
            if (error)
                *error = "it cannot be read: " + why.text;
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

std::optional<std::string> ReadFile(const fs::path& file, std::string* error, std::size_t maxBytes) {
    // The seam's read: EACCES here stands for a file closed to this user, which root never sees.
    if (const int e = InjectedFault(FileOp::Read, file)) {
        if (error)
            *error = std::strerror(e);
        return std::nullopt;
    }
    FileError why;
    auto text = ReadWhole(file, true, &why, maxBytes);
    if (!text && error)
        *error = why.text;
    return text;
}

std::optional<std::string> ReadPrivateFile(const fs::path& file, FileError* error, std::size_t maxBytes) {
    if (const int e = InjectedFault(FileOp::Read, file)) {
        SetError(error, e == ENOENT ? FileError::Kind::Missing : FileError::Kind::System, e,
                 std::strerror(e));
        return std::nullopt;
    }
    return ReadWhole(file, false, error, maxBytes);
}

int OpenRegularFile(const fs::path& file, int flags, FileError* error) {
    return OpenNoWait(file, flags, false, error);
}

bool RenameFile(const fs::path& from, const fs::path& to, std::string* error) {
    const int e = Rename(from, to);
    if (e != 0 && error)
        *error = Failed(FileOp::Rename, e);
    return e == 0;
}

bool PreparePrivateFolder(const fs::path& folder, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    // "a/trimline/" names the folder "a/trimline".
    const fs::path target = folder.has_filename() ? folder : folder.parent_path();
    if (target.empty())
        return fail("no private data folder was given");
    auto cannotCreate = [&](const std::string& why) {
        return fail("cannot create the private data folder " + target.string() + ": " + why);
    };
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return cannotCreate(ec.message());
    }
    // The user's own from the start: nobody else may look in, let alone put a link in it.
    if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST)
        return cannotCreate(std::strerror(errno));
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return cannotCreate(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return fail("the private data folder " + target.string() +
                    " is a symbolic link; it must be a folder of the user's own");
    if (!S_ISDIR(info.st_mode))
        return cannotCreate(std::strerror(ENOTDIR));
    if (info.st_uid != ::geteuid())
        return fail(fmt::format("the private data folder {} belongs to another user (uid {}, this one is {})",
                                target.string(), info.st_uid, ::geteuid()));
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // The user's own folder that others may write to (made under a umask of 002 by an older
        // build): closed to them, since nothing of theirs belongs there. What may already stand in it
        // is met by the rules of every open (no link followed, only regular files).
        const mode_t closed = info.st_mode & 07777 & ~static_cast<mode_t>(S_IWGRP | S_IWOTH);
        if (::chmod(target.c_str(), closed) != 0)
            return fail(
                fmt::format("the private data folder {} can be written by other users (mode {:04o}) "
                            "and cannot be closed to them: {}",
                            target.string(), info.st_mode & 07777, std::strerror(errno)));
        Log::Warning(
            "ENGINE: the private data folder {} could be written by other users (mode {:04o}); it is "
            "now closed to them (mode {:04o})",
            target.string(), info.st_mode & 07777, closed);
    }
    return true;
}

bool WriteFileAtomically(const fs::path& file, std::string_view contents, std::string* error,
                         const AtomicWriteOptions& options) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    if (!WriteAndFlush(temp, contents, error, options.flush))
        return false;
    struct stat current {};
    if (!options.backup.empty() && ::lstat(file.c_str(), &current) == 0) {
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
    if (options.flush && InjectedFault(FileOp::SyncFolder, dir) == 0) {
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

bool RemoveFile(const fs::path& file, std::string* error) {
    int e = InjectedFault(FileOp::Remove, file);
    if (e == 0 && ::unlink(file.c_str()) != 0 && errno != ENOENT) e = errno;
    if (e != 0 && error) *error = Failed(FileOp::Remove, e);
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
        // A dangling link is a name taken too.
        if (!fs::exists(fs::symlink_status(target, ec)))
            break;
    }
    if (const int e = Rename(file, target)) {
        if (error) *error = Failed(FileOp::Rename, e);
        return std::nullopt;
    }
    return target;
}

}  // namespace Engine
