#pragma once

// What another program (or another user, in a shared folder) may leave in the place of a file the
// game opens: each test of a file of the private folder, and of the screenshot, runs through these.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace HostileEntries {

namespace fs = std::filesystem;

enum class Kind { Fifo, LinkElsewhere, Folder, Socket, DanglingLink };

inline const std::vector<Kind>& AllKinds() {
    static const std::vector<Kind> kinds = {Kind::Fifo, Kind::LinkElsewhere, Kind::Folder, Kind::Socket,
                                            Kind::DanglingLink};
    return kinds;
}

inline const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Fifo:
            return "a FIFO";
        case Kind::LinkElsewhere:
            return "a link to a file elsewhere";
        case Kind::Folder:
            return "a folder";
        case Kind::Socket:
            return "a socket";
        case Kind::DanglingLink:
            return "a link to nothing";
    }
    return "?";
}

inline std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One hostile entry at `at`, and what must stay as it is: the file a link points to (outside the
// folder, with its own bytes) and the file a dangling link points to (which must not come to be).
class Entry {
public:
    static constexpr const char* OutsideBytes = "someone else's file\n";

    Entry(Kind kind, const fs::path& at, const fs::path& outsideFolder) : _kind(kind), _at(at) {
        fs::create_directories(outsideFolder);
        _outside = outsideFolder / (at.filename().string() + ".outside");
        _nowhere = outsideFolder / (at.filename().string() + ".nowhere");
        fs::remove(_nowhere);
        std::ofstream(_outside, std::ios::binary) << OutsideBytes;
        Place();
    }
    ~Entry() {
        if (_socket >= 0)
            ::close(_socket);
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    Kind GetKind() const { return _kind; }
    const fs::path& At() const { return _at; }

    // Nothing was written through a link: the file elsewhere holds its bytes, and nothing was made
    // where the dangling link points.
    void ExpectNothingWrittenThrough(const std::string& what) const {
        EXPECT_EQ(Bytes(_outside), OutsideBytes) << what << ": written through the link";
        std::error_code ec;
        EXPECT_FALSE(fs::exists(fs::symlink_status(_nowhere, ec))) << what << ": made through the link";
    }

private:
    void Place() {
        std::error_code ec;
        fs::remove_all(_at, ec);
        fs::create_directories(_at.parent_path());
        switch (_kind) {
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(_at.c_str(), 0600), 0) << std::strerror(errno);
                break;
            case Kind::LinkElsewhere:
                fs::create_symlink(_outside, _at);
                break;
            case Kind::Folder:
                fs::create_directories(_at / "inside");
                break;
            case Kind::Socket: {
                _socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                ASSERT_GE(_socket, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(_at.string().size(), sizeof address.sun_path) << _at;
                std::strncpy(address.sun_path, _at.c_str(), sizeof address.sun_path - 1);
                ASSERT_EQ(::bind(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
                    << std::strerror(errno);
                ASSERT_EQ(::listen(_socket, 1), 0);
                break;
            }
            case Kind::DanglingLink:
                fs::create_symlink(_nowhere, _at);
                break;
        }
    }

    Kind _kind;
    fs::path _at;
    fs::path _outside;
    fs::path _nowhere;
    int _socket = -1;
};

// Ends the test program with a message if a file operation blocks for good (an open of a FIFO that
// waits for a writer): the suite fails instead of hanging. Not a measure of speed: a guard only.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 60) {
        struct sigaction action {};
        action.sa_handler = [](int) {
            static const char message[] = "\nHangGuard: a file operation blocked; the test program stops\n";
            (void)!::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(124);
        };
        ::sigaction(SIGALRM, &action, &_previous);
        ::alarm(seconds);
    }
    ~HangGuard() {
        ::alarm(0);
        ::sigaction(SIGALRM, &_previous, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    struct sigaction _previous {};
};

}  // namespace HostileEntries
