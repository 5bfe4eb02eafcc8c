#include "game/foundation/LocalSaveProvider.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel::SaveServices {

namespace fs = std::filesystem;
using Engine::Log;

namespace {

long PosixWrite(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }
int PosixFlush(int fd) { return ::fsync(fd); }
int PosixRename(const char* from, const char* to) { return ::rename(from, to); }

const LocalSaveProvider::FileSteps kPosix{&PosixWrite, &PosixFlush, &PosixRename};
const LocalSaveProvider::FileSteps* g_steps = &kPosix;

std::string Errno() { return std::strerror(errno); }

// Keeps a copy of the current good file as the backup before it is replaced. A hard link costs no
// copy; where links are not possible the text is copied.
void KeepBackup(const fs::path& file, const fs::path& backup) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    const fs::path temp = backup.string() + ".tmp";
    fs::remove(temp, ec);
    if (::link(file.c_str(), temp.c_str()) != 0) {
        auto text = Engine::ReadFile(file);
        if (!text || !Engine::WriteFileAtomically(temp, *text)) {
            Log::Warning("SAVE: could not keep a backup of {}: {}", file.string(), Errno());
            return;
        }
    }
    if (::rename(temp.c_str(), backup.c_str()) != 0) {
        Log::Warning("SAVE: could not keep a backup of {}: {}", file.string(), Errno());
        fs::remove(temp, ec);
    }
}

}  // namespace

void LocalSaveProvider::SetFileStepsForTesting(const FileSteps* steps) { g_steps = steps ? steps : &kPosix; }

fs::path LocalSaveProvider::Path() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (!rt || rt->GetPrivateDataFolder().empty()) return {};
    return rt->GetPrivateDataFolder() / FileName;
}

fs::path LocalSaveProvider::BackupPath() {
    const fs::path file = Path();
    return file.empty() ? fs::path() : fs::path(file.string() + ".bak");
}

std::optional<SaveData> LocalSaveProvider::Read(const fs::path& file, bool& unusable) {
    unusable = false;
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    try {
        const auto size = fs::file_size(file, ec);
        if (!ec && size > SaveData::MaxFileBytes)
            throw SaveFormatError("the file is " + std::to_string(size) + " bytes, more than a save file can be");
        std::string error;
        auto text = Engine::ReadFile(file, &error);
        if (!text) throw SaveFormatError("it cannot be read: " + error);
        if (*text == "null") return std::nullopt;
        return SaveData::FromJson(*text);
    } catch (const SaveFormatError& e) {
        unusable = true;
        auto aside = Engine::KeepAside(file, "unreadable");
        Log::Error("SAVE: {} cannot be used ({}); it is kept as {}", file.string(), e.what(),
                   aside ? aside->string() : std::string("it was (could not be moved)"));
        return std::nullopt;
    }
}

std::optional<SaveData> LocalSaveProvider::LoadSave() {
    const fs::path file = Path();
    if (file.empty()) return std::nullopt;
    bool unusable = false;
    if (auto data = Read(file, unusable)) return data;
    std::error_code ec;
    const bool mainMissing = !unusable && !fs::exists(file, ec);
    const fs::path backup = BackupPath();
    if ((unusable || mainMissing) && fs::exists(backup, ec)) {
        bool backupUnusable = false;
        if (auto data = Read(backup, backupUnusable)) {
            Log::Warning("SAVE: progress restored from the backup {}", backup.string());
            return data;
        }
    }
    if (unusable) Log::Error("SAVE: no usable save file; starting from new records");
    return std::nullopt;
}

bool LocalSaveProvider::SaveObjectToJson(const SaveData& saveData) {
    const fs::path file = Path();
    if (file.empty()) return true;  // no private folder: this run keeps its records in memory
    const std::string text = saveData.ToJson();
    const fs::path temp = file.string() + ".tmp";
    auto fail = [&](const char* step, int fd) {
        const std::string why = Errno();
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        Log::Error("SAVE: could not save {} ({} failed: {}); the last saved progress is kept", file.string(), step,
                   why);
        return false;
    };
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open", -1);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const long n = g_steps->write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return fail("write", fd);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (g_steps->flush(fd) != 0) return fail("flush", fd);
    if (::close(fd) != 0) return fail("close", -1);
    KeepBackup(file, BackupPath());
    if (g_steps->rename(temp.c_str(), file.c_str()) != 0) return fail("rename", -1);
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void LocalSaveProvider::RemoveSaves() {
    const fs::path file = Path();
    if (file.empty()) return;
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(BackupPath(), ec);
}

}  // namespace Ostrel::SaveServices
