#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "HostileEntries.hpp"
#include "tests/WebSkip.hpp"
#include "TestSupport.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/FolderLock.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Resources.hpp"

using namespace Engine;
namespace fs = std::filesystem;
using HostileEntries::Entry;
using HostileEntries::HangGuard;
using HostileEntries::Kind;

namespace {

fs::path FreshFolder(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("trimline-private-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Makes file operations fail for as long as it lives.
struct FileFaults {
    explicit FileFaults(FileFaultHook hook) { SetFileFaultHookForTesting(std::move(hook)); }
    ~FileFaults() { SetFileFaultHookForTesting(nullptr); }
};

int NamesStartingWith(const fs::path& dir, const std::string& start) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().starts_with(start) ? 1 : 0;
    return n;
}

bool IsRegular(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(file, ec));
}

// Each hostile entry in the place of each file of the engine's in the private folder: none is
// waited on, none is written through, the log names the file, and what the game writes afterwards is
// a regular file of its own.
TEST(PrivateFiles, EntriesThatAreNoRegularFileAreRefusedWithoutWaitingOrWritingThroughThem) {
    TRIMLINE_SKIP_ON_WEB("FIFOs and sockets");
    HangGuard guard;
    for (const Kind kind : HostileEntries::AllKinds()) {
        const std::string what = HostileEntries::Name(kind);
        const fs::path dir = FreshFolder("hostile");
        const fs::path outside = FreshFolder("hostile-outside");

        // The preferences: kept aside, and the next change writes a file of the game's own.
        {
            Entry entry(kind, dir / "preferences.json", outside);
            LogCapture log;
            Preferences p;
            p.Open(dir);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "PREFS: cannot read " + entry.At().string())) << what;
            EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file")) << what;
            EXPECT_EQ(NamesStartingWith(dir, "preferences.json.broken-"), 1) << what;
            p.SetInt("PrivacyPolicyAccepted", 1);
            EXPECT_TRUE(IsRegular(entry.At())) << what;
            entry.ExpectNothingWrittenThrough("preferences, " + what);
        }
        // The lock file: refused with the file named; the folder is not taken.
        {
            Entry entry(kind, dir / FolderLock::FileName, outside);
            FolderLock lock;
            std::string error;
            EXPECT_EQ(lock.Take(dir, &error), FolderLock::Result::Failed) << what;
            EXPECT_NE(error.find("the lock file " + entry.At().string()), std::string::npos) << error;
            EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
            EXPECT_FALSE(lock.IsHeld());
            entry.ExpectNothingWrittenThrough("lock, " + what);
        }
        // The atomic write's new file beside and the backup's: whatever has their names is removed,
        // never opened; a folder that cannot be removed fails the write, which says so.
        for (const char* beside : {"a.txt.tmp", "a.txt.bak.tmp", "a.txt.bak"}) {
            const fs::path file = dir / "a.txt";
            fs::remove(file);
            ASSERT_TRUE(WriteFileAtomically(file, "one"));
            Entry entry(kind, dir / beside, outside);
            std::string error;
            std::string backupError;
            const bool written = WriteFileAtomically(file, "two", &error, {dir / "a.txt.bak", &backupError});
            const bool folderInTheWay = kind == Kind::Folder;
            if (std::string(beside) == "a.txt.tmp" && folderInTheWay) {
                EXPECT_FALSE(written) << beside;
                EXPECT_NE(error.find("open failed"), std::string::npos) << error;
                EXPECT_EQ(HostileEntries::Bytes(file), "one");
            } else {
                EXPECT_TRUE(written) << what << " " << beside << ": " << error;
                EXPECT_EQ(HostileEntries::Bytes(file), "two");
                // A folder in the backup's place stays; the write says the backup was not kept.
                if (folderInTheWay && std::string(beside) != "a.txt.tmp")
                    EXPECT_FALSE(backupError.empty()) << beside;
                else
                    EXPECT_EQ(HostileEntries::Bytes(dir / "a.txt.bak"), "one") << what << " " << beside;
            }
            EXPECT_TRUE(IsRegular(file));
            entry.ExpectNothingWrittenThrough(std::string(beside) + ", " + what);
            fs::remove_all(dir / beside);
        }
        fs::remove_all(dir);
        fs::remove_all(outside);
    }
}

// The reads of the private folder never follow a link, and say what stands in the file's place.
TEST(PrivateFiles, ReadsTellBadEntriesFromRefusalsOfTheSystem) {
    TRIMLINE_SKIP_ON_WEB("FIFOs and sockets");
    HangGuard guard;
    const fs::path dir = FreshFolder("read-kinds");
    const fs::path outside = FreshFolder("read-kinds-outside");
    for (const Kind kind : HostileEntries::AllKinds()) {
        Entry entry(kind, dir / "file", outside);
        FileError error;
        EXPECT_FALSE(ReadPrivateFile(entry.At(), &error)) << HostileEntries::Name(kind);
        EXPECT_EQ(error.kind, FileError::Kind::NotRegular)
            << HostileEntries::Name(kind) << ": " << error.text;
        EXPECT_TRUE(error.EntryIsUnfit());
    }
    FileError error;
    EXPECT_FALSE(ReadPrivateFile(dir / "missing", &error));
    EXPECT_EQ(error.kind, FileError::Kind::Missing);
    EXPECT_FALSE(error.EntryIsUnfit());
    std::ofstream(dir / "good") << "text";
    for (const int e : {EIO, EMFILE, ENFILE, EACCES, ENOMEM}) {
        FileFaults faults([e](FileOp op, long, const fs::path&) { return op == FileOp::Read ? e : 0; });
        FileError refused;
        EXPECT_FALSE(ReadPrivateFile(dir / "good", &refused));
        EXPECT_EQ(refused.kind, FileError::Kind::System) << std::strerror(e);
        EXPECT_EQ(refused.text, std::strerror(e));
        EXPECT_FALSE(refused.EntryIsUnfit());
    }
    EXPECT_EQ(ReadPrivateFile(dir / "good").value_or(""), "text");
    fs::remove_all(dir);
    fs::remove_all(outside);
}

// A read that the system refuses for a moment (out of descriptors, an I/O error) says nothing of what
// the preferences hold: the file stays where it is and is not written over by the values of this
// run, the consent among them; the next run reads it whole.
TEST(PrivateFiles, APassingReadErrorLeavesThePreferencesAndStoresNone) {
    const std::string stored = R"({"PrivacyPolicyAccepted": 1, "first_load": 0})";
    for (const int e : {EIO, EMFILE, ENFILE, EACCES, ENOMEM}) {
        const fs::path dir = FreshFolder("prefs-passing");
        std::ofstream(dir / "preferences.json", std::ios::binary) << stored;
        LogCapture log;
        {
            FileFaults faults([e](FileOp op, long, const fs::path& file) {
                return op == FileOp::Read && file.filename() == "preferences.json" ? e : 0;
            });
            Preferences p;
            p.Open(dir);
            EXPECT_EQ(p.GetInt("PrivacyPolicyAccepted"), 0) << std::strerror(e);
            p.SetInt("PrivacyPolicyAccepted", 1);  // the player accepts again
            p.SetInt("first_load", 1);
        }
        EXPECT_TRUE(log.Contains(LogLevel::Error, "PREFS: cannot read " +
                                                      (dir / "preferences.json").string() + ": " +
                                                      std::strerror(e) + "; it is left as it is"))
            << std::strerror(e);
        EXPECT_EQ(NamesStartingWith(dir, "preferences.json.broken"), 0) << std::strerror(e);
        EXPECT_EQ(HostileEntries::Bytes(dir / "preferences.json"), stored) << std::strerror(e);
        Preferences again;
        again.Open(dir);
        EXPECT_EQ(again.GetInt("PrivacyPolicyAccepted"), 1);
        EXPECT_EQ(again.GetInt("first_load", 7), 0);
        fs::remove_all(dir);
    }
}

// The private folder is the user's own: made 0700, a link or another user's folder refused (by the
// lock and by the runtime alike, which then saves nothing), one that others may write to closed.
TEST(PrivateFolder, OnlyAFolderOfTheUsersOwnIsTaken) {
    const fs::path base = FreshFolder("owner");
    {
        const fs::path made = base / "made" / "trimline";
        std::string error;
        ASSERT_TRUE(PreparePrivateFolder(made, &error)) << error;
        struct stat info {};
        ASSERT_EQ(::lstat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    struct Case {
        const char* name;
        const char* says;
        bool (*place)(const fs::path& folder, const fs::path& around);
    };
    const Case refused[] = {
        {"link", "is a symbolic link",
         [](const fs::path& folder, const fs::path& around) {
             fs::create_directories(around / "elsewhere");
             fs::create_symlink(around / "elsewhere", folder);
             return true;
         }},
        {"another user's", "belongs to another user",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directories(folder);
             // Only root can give a folder away; others skip this case.
             return ::chown(folder.c_str(), 65534, 65534) == 0;
         }},
        {"a file", "cannot create the private data folder",
         [](const fs::path& folder, const fs::path&) {
             std::ofstream(folder) << "x";
             return true;
         }},
    };
    for (const Case& c : refused) {
        const fs::path folder = base / "trimline";
        fs::remove_all(folder);
        if (!c.place(folder, base))
            continue;
        std::string error;
        EXPECT_FALSE(PreparePrivateFolder(folder, &error)) << c.name;
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        FolderLock lock;
        EXPECT_EQ(lock.Take(folder), FolderLock::Result::Failed) << c.name;
        LogCapture log;
        Backends::HeadlessPlatform platform;
        Runtime runtime(platform, RuntimeOptions{"data", folder, 1});
        EXPECT_TRUE(runtime.GetPrivateDataFolder().empty()) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "this run saves nothing")) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.says)) << c.name;
        EXPECT_FALSE(fs::exists(base / "elsewhere" / "preferences.json")) << c.name;
        EXPECT_FALSE(fs::exists(base / "elsewhere" / FolderLock::FileName)) << c.name;
        fs::remove_all(folder);
    }
    // The user's own folder, open to others: closed to them, and taken.
    {
        const fs::path folder = base / "open";
        fs::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        LogCapture log;
        std::string error;
        EXPECT_TRUE(PreparePrivateFolder(folder, &error)) << error;
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "could be written by other users (mode 0777)"));
    }
    fs::remove_all(base);
}

// Without HOME and XDG_DATA_HOME the folder is never the shared "$TMPDIR/trimline" that any user
// could have made first.
TEST(PrivateFolder, WithoutAHomeTheFolderIsNotASharedNameInTheTemporaryFolder) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved saved[] = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name))
            s.value = v;
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    const fs::path bare = DefaultPrivateDataFolder();
    ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: not taken
    const fs::path relative = DefaultPrivateDataFolder();
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    const fs::path xdg = DefaultPrivateDataFolder();
    for (const Saved& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
    EXPECT_NE(bare, fs::temp_directory_path() / "trimline");
    EXPECT_TRUE(bare.is_absolute()) << bare;
    if (bare.parent_path() == fs::temp_directory_path())
        EXPECT_EQ(bare.filename(), "trimline-" + std::to_string(::geteuid()));
    else
        EXPECT_EQ(bare.filename(), "trimline") << bare;
    EXPECT_EQ(relative, bare);
    EXPECT_EQ(xdg, fs::path("/somewhere/data/trimline"));
}

}  // namespace
