#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The most ReadFile reads unless told otherwise: far more than any designer file of the game.
inline constexpr std::size_t kReadFileLimit = std::size_t{16} << 20;

// Reads a whole regular file of at most `maxBytes`; nullopt (with `error` set) when it cannot be read,
// is no regular file ("not a regular file": a FIFO, a device, a folder) or is larger.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr,
                                    std::size_t maxBytes = kReadFileLimit);

struct AtomicWriteOptions {
    // When set and `file` exists, the file being replaced is kept under this name (a hard link where
    // the disk allows one, else a copy) once the new contents are on the disk and before they take its
    // place. A backup that cannot be kept does not stop the write; `backupError` then says why.
    std::filesystem::path backup;
    std::string* backupError = nullptr;
};

// Writes `contents` to a new file beside `file`, flushes it to the disk and renames it over `file`,
// so that the old contents stay whole until the new ones are. Returns false with `error` set ("write
// failed: No space left on device") on failure; the new file beside is then removed and `file` and its
// backup are as they were.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         std::string* error = nullptr, const AtomicWriteOptions& options = {});

// Moves an unreadable file out of the way under a new name (never deleting it); returns the new path,
// or nothing (with `error` set) when it could not be moved.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, std::string_view reason,
                                               std::string* error = nullptr);

// Deletes a file; a file that is not there counts as deleted. False (with `error` set) on failure.
bool RemoveFile(const std::filesystem::path& file, std::string* error = nullptr);

// Files replaced (WriteFileAtomically), moved aside (KeepAside) or removed (RemoveFile) successfully
// since the program started. A platform whose disk is only a copy in memory (the web page's, kept in
// the browser's storage) copies it out after the count moves.
long FileChangeCount();

// The file operations that WriteFileAtomically, KeepAside and RemoveFile make, and ReadFile's open
// (Read).
enum class FileOp { Open, Write, Flush, Close, Link, Rename, Remove, SyncFolder, Read };
const char* FileOpName(FileOp op);

// The failure seam for tests. The hook sees every file operation of the routines above before it is
// made, with its number counted from 1 since the hook was set (across every write of the run, not one
// write's steps), and the file it is about; it returns an errno value to make that operation fail with
// it, or 0 to let it run. An empty hook restores the normal operations.
using FileFaultHook = std::function<int(FileOp op, long number, const std::filesystem::path& file)>;
void SetFileFaultHookForTesting(FileFaultHook hook);
// The operations made since the hook was last set.
long FileOpCountForTesting();

}  // namespace Engine
