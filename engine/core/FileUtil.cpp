#include "engine/core/FileUtil.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace Engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "read error";
        return std::nullopt;
    }
    return buffer.str();
}

bool WriteFileAtomically(const fs::path& file, std::string_view contents, std::string* error) {
    auto fail = [&](const char* step) {
        if (error) *error = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open");
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return fail("write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail("flush");
    }
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail("close");
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("rename");
    }
    // The rename itself reaches the disk with the folder's entry.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<fs::path> KeepAside(const fs::path& file, std::string_view reason) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    fs::path target;
    for (int i = 0; i < 1000; ++i) {
        target = i == 0 ? fmt::format("{}.{}-{}", file.string(), reason, stamp)
                        : fmt::format("{}.{}-{}-{}", file.string(), reason, stamp, i);
        if (!fs::exists(target)) break;
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        Log::Error("Could not move {} aside to {}: {}", file.string(), target.string(), ec.message());
        return std::nullopt;
    }
    return target;
}

}  // namespace Engine
