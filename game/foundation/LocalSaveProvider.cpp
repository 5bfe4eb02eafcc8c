#include "game/foundation/LocalSaveProvider.hpp"

#include <chrono>
#include <string_view>
#include <vector>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"

namespace Ostrel::SaveServices {

namespace fs = std::filesystem;
using Engine::Log;

namespace {

thread_local bool g_lastSaveFailed = false;  // of this thread's runtime

// The JSON null, with or without blanks and line breaks around it: a file that holds no records.
bool IsNull(std::string_view text) {
    // For " null\n" first is 1 and last is 4, so the four characters between the blanks are
    // compared.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;  // empty: not JSON at all
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1) == "null";
}

// A save that was read with values brought into range: the lines say what changed, and the file as it
// was is copied beside it (the next save writes the mended values over the original).
void KeepOriginal(const fs::path& file, std::string_view text, const std::vector<std::string>& mended) {
    for (const std::string& line : mended)
        Log::Warning("SAVE: {}, {}", file.string(), line);
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::error_code ec;
    fs::path copy;
    for (int i = 0; i < 1000; ++i) {
        copy = i == 0 ? fmt::format("{}.mended-{}", file.string(), stamp)
                      : fmt::format("{}.mended-{}-{}", file.string(), stamp, i);
        if (!fs::exists(fs::symlink_status(copy, ec)))
            break;
    }
    std::string error;
    if (Engine::WriteFileAtomically(copy, text, &error))
        Log::Warning("SAVE: {} as it was is kept as {}", file.string(), copy.string());
    else
        Log::Error("SAVE: {} as it was could not be kept ({})", file.string(), error);
}

}  // namespace

LocalSaveProvider::LocalSaveProvider(const fs::path& folder, bool readOnly) : _readOnly(readOnly) {
    if (folder.empty()) return;
    _file = folder / FileName;
    _backup = fs::path(_file.string() + ".bak");
}

LocalSaveProvider::ReadResult LocalSaveProvider::Read(const fs::path& file, std::optional<SaveData>& data) {
    data.reset();
    try {
        Engine::FileError error;
        auto text = Engine::ReadPrivateFile(file, &error, SaveData::MaxFileBytes);
        if (!text) {
            switch (error.kind) {
                case Engine::FileError::Kind::Missing:
                    return ReadResult::Missing;
                case Engine::FileError::Kind::TooLarge:
                    throw SaveFormatError("the file is " + std::to_string(error.size) +
                                          " bytes, more than a save file can be");
                case Engine::FileError::Kind::NotRegular:
                    throw SaveFormatError("it cannot be read: " + error.text);
                case Engine::FileError::Kind::None:
                case Engine::FileError::Kind::System:
                    break;
            }
            // EIO, EMFILE, closed to this user: nothing is known of what the file holds, so it stays
            // where it is and nothing is written over it.
            Log::Error("SAVE: cannot read {} ({}); it is left as it is, and this run saves no progress",
                       file.string(), error.text);
            return ReadResult::NotRead;
        }
        if (IsNull(*text)) return ReadResult::NoRecords;
        data = SaveData::FromJson(*text);
        if (!data->Mended().empty() && !_readOnly)
            KeepOriginal(file, *text, data->Mended());
        return ReadResult::Good;
    } catch (const SaveFormatError& e) {
        if (_readOnly) {
            Log::Error("SAVE: {} cannot be used ({}); it is another game's and stays as it is", file.string(),
                       e.what());
            return ReadResult::Unusable;
        }
        std::string why;
        if (auto aside = Engine::KeepAside(file, "unreadable", &why))
            Log::Error("SAVE: {} cannot be used ({}); it is kept as {}", file.string(), e.what(),
                       aside->string());
        else
            Log::Error(
                "SAVE: {} cannot be used ({}) and could not be moved aside ({}); a later save writes over it",
                file.string(), e.what(), why);
        return ReadResult::Unusable;
    }
}

std::optional<SaveData> LocalSaveProvider::LoadSave() {
    _fileIsGood = _backupIsGood = _held = false;
    if (_file.empty()) return std::nullopt;
    std::optional<SaveData> data;
    const ReadResult main = Read(_file, data);
    if (main == ReadResult::Good) {
        _fileIsGood = true;
        return data;
    }
    // Whatever kept the file from giving its records, the last good save may still be in the backup.
    const ReadResult backup = Read(_backup, data);
    // A file that could not be read may hold progress that a save of this run would write over.
    _held = main == ReadResult::NotRead || backup == ReadResult::NotRead;
    if (backup == ReadResult::Good) {
        _backupIsGood = true;
        Log::Warning("SAVE: progress restored from the backup {}", _backup.string());
        return data;
    }
    if (main == ReadResult::NoRecords)
        Log::Warning("SAVE: {} holds no records; starting from new records", _file.string());
    if (main == ReadResult::Unusable) Log::Error("SAVE: no usable save file; starting from new records");
    if (_held)
        Log::Warning("SAVE: starting from new records, which this run does not save");
    return std::nullopt;
}

bool LocalSaveProvider::SaveObjectToJson(const SaveData& saveData) {
    // No private folder, or another game's: this run said at its start that it keeps its records in memory.
    if (_file.empty() || _readOnly) return true;
    if (_held) {
        // Said when the files were read; the progress of this run is not saved, which is a failure.
        g_lastSaveFailed = true;
        return false;
    }
    std::string error;
    std::string backupError;
    Engine::AtomicWriteOptions options;
    if (_fileIsGood) {
        options.backup = _backup;
        options.backupError = &backupError;
    }
    g_lastSaveFailed = !Engine::WriteFileAtomically(_file, saveData.ToJson(), &error, options);
    if (g_lastSaveFailed) {
        if (_fileIsGood)
            Log::Error("SAVE: could not save {} ({}); the last saved progress is kept", _file.string(),
                       error);
        else if (_backupIsGood)
            Log::Error("SAVE: could not save {} ({}); the last saved progress is kept in {}", _file.string(),
                       error, _backup.string());
        else
            Log::Error("SAVE: could not save {} ({}); there is no saved progress to keep", _file.string(),
                       error);
        return false;
    }
    if (_fileIsGood) {
        if (backupError.empty())
            _backupIsGood = true;
        else
            Log::Warning("SAVE: {}", backupError);
    }
    _fileIsGood = true;
    return true;
}

bool LocalSaveProvider::LastSaveFailed() { return g_lastSaveFailed; }

void LocalSaveProvider::RemoveSaves() {
    _fileIsGood = _backupIsGood = false;
    if (_file.empty() || _readOnly) return;
    for (const fs::path& file : {_file, _backup}) {
        std::string error;
        if (!Engine::RemoveFile(file, &error)) Log::Error("SAVE: could not delete {} ({})", file.string(), error);
    }
}

}  // namespace Ostrel::SaveServices
