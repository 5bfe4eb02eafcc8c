#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Reads a whole file; nullopt (with `error` set) when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr);

// Writes `contents` to a new file beside `file`, flushes it to the disk and renames it over `file`,
// so that the old contents stay whole until the new ones are. Returns false with `error` set on failure.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string* error = nullptr);

// Moves an unreadable file out of the way under a new name (never deleting it); returns the new path.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, std::string_view reason);

}  // namespace Engine
