#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The most ReadFile reads unless told otherwise: far more than any designer file of the game.
inline constexpr std::size_t kReadFileLimit = std::size_t{16} << 20;

// Reads a whole regular file of at most `maxBytes`; nullopt (with `error` set) when it cannot be read,
// is no regular file ("not a regular file": a FIFO, a device, a folder) or is larger. Designer data:
// a symbolic link is followed.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr,
                                    std::size_t maxBytes = kReadFileLimit);

// Why a file of the private folder could not be opened or read.
struct FileError {
    enum class Kind {
        None,
        Missing,     // nothing of that name
        NotRegular,  // a FIFO, a socket, a device, a folder or a symbolic link in the file's place
        TooLarge,    // more than the reader takes
        System,      // the system refused an open or a read (EIO, EMFILE, EACCES ...)
    };
    Kind kind = Kind::None;
    int number = 0;           // the errno of Missing and System
    std::uintmax_t size = 0;  // TooLarge: the size the file gives
    std::string text;         // "a FIFO, not a regular file", "Input/output error"

    // The entry itself is unfit to be the file, whatever is in it: it may be moved aside. Missing and
    // System say nothing of the contents; such a file must be left where it is.
    bool EntryIsUnfit() const { return kind == Kind::NotRegular || kind == Kind::TooLarge; }
};

// Opens a file of the private folder as open(2) does with `flags` (O_RDONLY, O_WRONLY or O_RDWR, with
// O_CREAT, O_APPEND), but never follows a symbolic link and never waits: a FIFO, a socket, a device,
// a folder or a link in its place is refused (NotRegular). The descriptor returned blocks as usual and
// is closed on exec; -1 with `error` set on failure.
int OpenRegularFile(const std::filesystem::path& file, int flags, FileError* error = nullptr);

// ReadFile for the files of the private folder: OpenRegularFile's rules (no link followed) and the
// reason kept apart, so that a caller can tell bad contents from a passing refusal of the system.
// Passes the failure seam (Read).
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& file, FileError* error = nullptr,
                                           std::size_t maxBytes = kReadFileLimit);

// Makes the private data folder when it is missing (mode 0700) and checks that it is the user's own:
// a folder (not a link to one), owned by this user and writable by nobody else. False with `error`
// set ("cannot create the private data folder X: ...", "the private data folder X belongs to another
// user (uid 1000)") when it is not.
bool PreparePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

// Renames within a folder through the failure seam (Rename); false with `error` set on failure.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string* error = nullptr);

struct AtomicWriteOptions {
    // When set and `file` exists, the file being replaced is kept under this name (a hard link where
    // the disk allows one, else a copy) once the new contents are on the disk and before they take its
    // place. A backup that cannot be kept does not stop the write; `backupError` then says why.
    std::filesystem::path backup;
    std::string* backupError = nullptr;
    // False: the new file is renamed into place without waiting for the disk (a screenshot, which a
    // crash of the system may lose; the player's data is always flushed).
    bool flush = true;
};

// Writes `contents` to a new file beside `file`, flushes it to the disk and renames it over `file`,
// so that the old contents stay whole until the new ones are. The file beside ("<file>.tmp") is
// always created afresh (a leftover of that name is removed first, never written through), and
// neither it nor `file` nor the backup is ever reached through a symbolic link. Returns false with `error`
// set ("write failed: No space left on device") on failure; the new file beside is then removed and `file`
// and its backup are as they were.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         std::string* error = nullptr, const AtomicWriteOptions& options = {});

// Moves an unreadable file out of the way under a new name (never deleting it); returns the new path,
// or nothing (with `error` set) when it could not be moved.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, std::string_view reason,
                                               std::string* error = nullptr);

// Deletes a file; a file that is not there counts as deleted. False (with `error` set) on failure.
bool RemoveFile(const std::filesystem::path& file, std::string* error = nullptr);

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
