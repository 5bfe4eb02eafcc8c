/*
 * Keeps the save records in one file with a backup beside it. Loading tries the main file, then
 * the backup, and notes which of them is good. Saving relies on those notes: only a main file
 * known to be good may replace the backup, so LoadSave should come before the first save. Files
 * that cannot be used are moved aside where possible, and the caller starts from new records.
 */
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
    // Two copies within the same second would share a name, so a counter is added: with stamp 100
    // the names tried are .mended-100, .mended-100-1, .mended-100-2 and so on.
    for (int i = 0; i < 1000; ++i) {
        copy = i == 0 ? fmt::format("{}.mended-{}", file.string(), stamp)
                      : fmt::format("{}.mended-{}-{}", file.string(), stamp, i);
        if (!fs::exists(copy, ec))
            break;
    }
    std::string error;
    if (Engine::WriteFileAtomically(copy, text, &error))
        Log::Warning("SAVE: {} as it was is kept as {}", file.string(), copy.string());
    else
        Log::Error("SAVE: {} as it was could not be kept ({})", file.string(), error);
}

}  // namespace

LocalSaveProvider::LocalSaveProvider(const fs::path& folder) {
    // Without a folder both paths stay empty, and an empty _file is what the other methods take as
    // "no storage".
    if (folder.empty()) return;
    _file = folder / FileName;
    _backup = fs::path(_file.string() + ".bak");
}

LocalSaveProvider::ReadResult LocalSaveProvider::Read(const fs::path& file, std::optional<SaveData>& data) {
    // LoadSave passes the same variable for both files, so nothing from an earlier attempt may
    // remain.
    data.reset();
    std::error_code ec;
    if (!fs::exists(file, ec)) return ReadResult::Missing;
    try {
        const auto size = fs::file_size(file, ec);
        // The size is checked before reading so that a huge file is not loaded. If the size cannot
        // be found, the same limit handed to ReadFile still applies.
        if (!ec && size > SaveData::MaxFileBytes)
            throw SaveFormatError("the file is " + std::to_string(size) + " bytes, more than a save file can be");
        std::string error;
        auto text = Engine::ReadFile(file, &error, SaveData::MaxFileBytes);
        if (!text) throw SaveFormatError("it cannot be read: " + error);
        if (IsNull(*text)) return ReadResult::NoRecords;
        data = SaveData::FromJson(*text);
        // Values brought into range still count as a good read; only the original text is kept
        // beside the file.
        if (!data->Mended().empty())
            KeepOriginal(file, *text, data->Mended());
        return ReadResult::Good;
    } catch (const SaveFormatError& e) {
        std::string why;
        // Moving the file away keeps its content from being overwritten by the next save. A
        // failure to move it is only logged, and the result is Unusable either way.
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
    // Both notes start as false, so a second load cannot rely on what an earlier one found.
    _fileIsGood = _backupIsGood = false;
    if (_file.empty()) return std::nullopt;
    std::optional<SaveData> data;
    const ReadResult main = Read(_file, data);
    if (main == ReadResult::Good) {
        _fileIsGood = true;
        return data;
    }
    // Whatever kept the file from giving its records, the last good save may still be in the backup.
    if (Read(_backup, data) == ReadResult::Good) {
        // _fileIsGood stays false here, so the next save writes the main file without touching the
        // backup, which is the only good copy at this point.
        _backupIsGood = true;
        Log::Warning("SAVE: progress restored from the backup {}", _backup.string());
        return data;
    }
    // When the main file is merely missing, nothing is logged here, as on a first run.
    if (main == ReadResult::NoRecords)
        Log::Warning("SAVE: {} holds no records; starting from new records", _file.string());
    if (main == ReadResult::Unusable) Log::Error("SAVE: no usable save file; starting from new records");
    return std::nullopt;
}

bool LocalSaveProvider::SaveObjectToJson(const SaveData& saveData) {
    if (_file.empty()) return true;  // no private folder: this run keeps its records in memory
    std::string error;
    std::string backupError;
    Engine::AtomicWriteOptions options;
    // The backup is requested only when the main file is good; otherwise a bad or absent file
    // could take the place of the last good records.
    if (_fileIsGood) {
        options.backup = _backup;
        options.backupError = &backupError;
    }
    // The flag is per thread and shared by all providers on it. A call without a folder returns
    // earlier and leaves it as it was.
    g_lastSaveFailed = !Engine::WriteFileAtomically(_file, saveData.ToJson(), &error, options);
    if (g_lastSaveFailed) {
        // The message depends on what is left after the failure: the main file, only the backup,
        // or nothing.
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
        // A failed backup does not fail the save: the new records are written, so this only warns
        // and leaves _backupIsGood as it was.
        if (backupError.empty())
            _backupIsGood = true;
        else
            Log::Warning("SAVE: {}", backupError);
    }
    // From now on the main file holds good records, so the next save backs it up first.
    _fileIsGood = true;
    return true;
}

bool LocalSaveProvider::LastSaveFailed() { return g_lastSaveFailed; }

void LocalSaveProvider::RemoveSaves() {
    // Cleared even if a deletion below fails, so the next save does not turn a leftover main file
    // into the backup.
    _fileIsGood = _backupIsGood = false;
    if (_file.empty()) return;
    for (const fs::path& file : {_file, _backup}) {
        std::string error;
        // A failure is logged and the loop goes on, so the backup is still tried when the main
        // file cannot be deleted.
        if (!Engine::RemoveFile(file, &error)) Log::Error("SAVE: could not delete {} ({})", file.string(), error);
    }
}

}  // namespace Ostrel::SaveServices
