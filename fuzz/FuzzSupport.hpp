#pragma once

// What the fuzz harnesses share: a quiet log and a scratch folder of their own per process.

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.hpp"

namespace FuzzSupport {

// The log would print a line or more for every broken input; the harnesses only want the crashes.
inline void QuietLog() {
    Engine::Log::Info("FUZZ: quiet from here on");  // makes the console logger so that it can be silenced
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    if (auto logger = spdlog::get("trimline"))
        logger->set_level(spdlog::level::off);
}

// A folder under the temporary directory, removed when the process ends normally.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        : _root(std::filesystem::temp_directory_path() /
                ("trimline-fuzz-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& Root() const { return _root; }

    // Writes the bytes as the file `relative` under the folder and returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
        const std::filesystem::path file = _root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // Empties the folder (every file the last input left behind), keeping the folder itself.
    void Clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(_root))
            std::filesystem::remove_all(entry.path());
    }

private:
    std::filesystem::path _root;
};

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace FuzzSupport
