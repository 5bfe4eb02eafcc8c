#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/foundation/SaveData.hpp"

namespace Ostrel::SaveServices {

// Reads, writes and deletes the save file "SavesJson.json" in a private data folder.
//
// A save never leaves a half-written file: the new text goes to a file beside it, is flushed to the
// disk and renamed over the old one (the engine's atomic write). The old one is kept as
// "SavesJson.json.bak", but only when it is itself a good save, read back whole or written by this run:
// a file that gives no records never takes the backup's place. A file whose contents cannot be used
// (or no regular file: a FIFO, a folder, a link) is moved aside under a new name (never deleted) and
// the backup is read instead. A file the system would not read (EIO, EMFILE, closed to this user)
// says nothing of its contents: it is left where it is, and the run saves nothing, so that no save of
// new records is written over progress that may be in it.
class LocalSaveProvider {
public:
    static constexpr const char* FileName = "SavesJson.json";

    // The files in `folder`; with an empty folder nothing is read or written (the run keeps its
    // records in memory). `readOnly`: the folder is another running game's; its files are read, and
    // nothing is written, moved aside or deleted there (the run keeps its records in memory).
    explicit LocalSaveProvider(const std::filesystem::path& folder, bool readOnly = false);

    const std::filesystem::path& Path() const { return _file; }
    const std::filesystem::path& BackupPath() const { return _backup; }

    // The stored records, or nothing when neither the file nor its backup gives any (a fresh install).
    std::optional<SaveData> LoadSave();
    // Writes every record. On failure the error is logged, false is returned and the files stay as
    // they were. After a load that could not read a file, nothing is written and false is returned.
    bool SaveObjectToJson(const SaveData& saveData);
    // Deletes the file and its backup.
    void RemoveSaves();
    // Whether the last save written in this process, by any provider, failed (the autoplay's exit
    // status says so).
    static bool LastSaveFailed();

private:
    enum class ReadResult { Good, Missing, NoRecords, Unusable, NotRead };
    ReadResult Read(const std::filesystem::path& file, std::optional<SaveData>& data);

    std::filesystem::path _file;
    std::filesystem::path _backup;
    // The file on the disk is a good save, so the next save may keep it as the backup.
    bool _fileIsGood = false;
    // The backup holds saved progress (it was read back whole, or made from a good file).
    bool _backupIsGood = false;
    // The load could not read the file or the backup: this run writes neither.
    bool _held = false;
    bool _readOnly = false;
};

}  // namespace Ostrel::SaveServices
