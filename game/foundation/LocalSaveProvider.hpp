#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/foundation/SaveData.hpp"

namespace Ostrel::SaveServices {

// Reads, writes and deletes the save file "SavesJson.json" in the private data folder.
//
// A save never leaves a half-written file: the new text goes to a file beside it, is flushed to the
// disk and renamed over the old one, and the old one is kept as "SavesJson.json.bak". A file that
// cannot be read is moved aside under a new name (never deleted) and the backup is used instead.
class LocalSaveProvider {
public:
    static constexpr const char* FileName = "SavesJson.json";

    // The file for the current runtime's private data folder; empty when it has none (nothing is
    // then read or written).
    static std::filesystem::path Path();
    static std::filesystem::path BackupPath();

    // The stored records, or nothing when there is no usable file (a fresh install).
    static std::optional<SaveData> LoadSave();
    // Writes every record. On failure the error is logged, false is returned and the last good file
    // stays as it was.
    static bool SaveObjectToJson(const SaveData& saveData);
    // Deletes the file and its backup.
    static void RemoveSaves();

    // The file operations a save makes, replaceable so that tests can make each of them fail.
    struct FileSteps {
        long (*write)(int fd, const void* data, unsigned long size);
        int (*flush)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static void SetFileStepsForTesting(const FileSteps* steps);

private:
    static std::optional<SaveData> Read(const std::filesystem::path& file, bool& unusable);
};

}  // namespace Ostrel::SaveServices
