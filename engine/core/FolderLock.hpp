#pragma once

#include <filesystem>
#include <string>

namespace Engine {

// One running game per private data folder, for as long as this object lives. The folder itself is
// locked (flock), which no file operation in it can undo, and so is the lock file "trimline.lock" in
// it, for the builds that lock only that file. The system lets go of both when the process ends,
// however it ends, so a killed game never leaves a folder locked.
// In a browser (the web build) flock does nothing and the folder is always held: the page keeps a
// second tab of the game from saving with the browser's Web Locks.
class FolderLock {
public:
    static constexpr const char* FileName = "trimline.lock";

    enum class Result {
        Held,         // this process holds the folder
        HeldByOther,  // another process holds it
        Failed,       // no lock could be made there (a folder that cannot be created or is not the
                      // user's own, a lock file that is no regular file)
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Creates the folder when it is missing (as the private data folder: see PreparePrivateFolder)
    // and takes its lock without waiting; on Failed, `error` says why in a sentence naming the folder
    // or the file.
    Result Take(const std::filesystem::path& folder, std::string* error = nullptr);
    // Lets go of the lock (the file stays, for the next holder).
    void Release();
    bool IsHeld() const { return _fd >= 0; }

private:
    int _folderFd = -1;  // -1 where the file system cannot lock a folder; the file's lock then holds alone
    int _fd = -1;
};

}  // namespace Engine
