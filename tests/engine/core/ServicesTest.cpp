/*
 * Checks the small services under the engine: random numbers, stored preferences, whole-file reads
 * and writes, resource lookup and type names. The file tests work on real files in a temporary
 * folder and judge the result by reading the disk again, often through a second Preferences
 * object, so values held in memory cannot hide a failed write. Failures that are hard to cause for
 * real are injected through a hook that file operations consult. That hook is shared by the whole
 * process, so it is set only for the length of a scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TestSupport.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/TypeName.hpp"
#include "WebSkip.hpp"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives an empty folder, wiping what an earlier run with the same process id may have left. Two
// calls with the same name share one path, so the second would delete the first one's files: each
// use needs its own name. The folder is not removed afterwards.
fs::path FreshFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("trimline-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Random, RangesAndSeeds) {
    Random r(42);
    // Many draws make it very likely that a wrong bound shows up; ASSERT stops at the first bad
    // one instead of reporting thousands.
    for (int i = 0; i < 20000; ++i) {
        const int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // the maximum is excluded
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // An empty range gives its minimum, although the maximum is normally excluded; the reversed
    // range 5 to 2 on the next line also gives its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    // Both ends of a float range are reachable.
    EXPECT_EQ(Random::UnitFromBits(0u), 0.0);
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0);
    // The low eight bits alone add nothing: 0xFF still gives exactly 0.0.
    EXPECT_EQ(Random::UnitFromBits(0xFFu), 0.0);

    // Equal seeds must give equal sequences, and the neighbouring seed 100 must differ somewhere
    // within eight draws.
    Random a(99), b(99), c(100);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 8; ++i) {
        da.push_back(a.Range(0, 1000));
        db.push_back(b.Range(0, 1000));
        dc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
}

TEST(Preferences, StoredAtOnceAndReadBack) {
    const fs::path dir = FreshFolder("prefs");
    {
        Preferences p;
        p.Open(dir);
        // The key is not stored yet, so the fallback 1 comes back.
        EXPECT_EQ(p.GetInt("first_load", 1), 1);
        p.SetInt("first_load", 0);
        p.SetInt("PrivacyPolicyAccepted", 1);
        EXPECT_TRUE(p.HasKey("first_load"));
    }
    Preferences again;
    again.Open(dir);
    // The fallback is 1 again, so the 0 can only have come from the file: a stored zero is not
    // mistaken for a missing value.
    EXPECT_EQ(again.GetInt("first_load", 1), 0);
    EXPECT_EQ(again.GetInt("PrivacyPolicyAccepted"), 1);
    again.DeleteKey("first_load");
    EXPECT_FALSE(again.HasKey("first_load"));
}

TEST(Preferences, ABrokenFileIsKeptAsideNotLost) {
    const fs::path dir = FreshFolder("prefs-broken");
    // The unnamed stream closes at the end of the statement, so the cut-off text is on disk before
    // Open reads it.
    std::ofstream(dir / "preferences.json") << "{ \"first_load\": ";
    LogCapture log;
    Preferences p;
    p.Open(dir);
    EXPECT_FALSE(p.HasKey("first_load"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences.json"));
    // Counts by prefix, so the test does not depend on what is added after ".broken".
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
        aside += e.path().filename().string().starts_with("preferences.json.broken") ? 1 : 0;
    EXPECT_EQ(aside, 1);
}

// Files the preferences cannot take: each is refused with the reason, moved aside whole (so the next
// change writes a fresh file and loses nothing) and the values start empty; no number is cut to fit.
TEST(Preferences, HugeIntegersAndOversizedFilesAreRefusedAndKeptAside) {
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // The numbers are chosen so that cutting them would look harmless: 4294967297 is 2^32 + 1 and
    // would become 1 in 32 bits, and 18446744073709551615 would become -1 as a signed 64-bit
    // value. The oversized text is valid JSON padded with spaces, 17 bytes over the limit of
    // 1048576.
    const Case cases[] = {
        {"aboveInt", R"({"PrivacyPolicyAccepted": 1, "first_load": 4294967297})",
         "\"first_load\" is 4294967297, beyond a whole number's range (-2147483648 to 2147483647)"},
        {"wrapsAsLongLong", R"({"first_load": 18446744073709551615})",
         "\"first_load\" is 18446744073709551615"},
        {"belowInt", R"({"first_load": -2147483649})", "\"first_load\" is -2147483649"},
        {"nested", R"({"first_load": {"a": [1]}})", "nests deeper than a preferences file can"},
        {"oversized", "{\"first_load\": 1" + std::string(Preferences::MaxFileBytes, ' ') + "}",
         "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        const fs::path dir = FreshFolder(std::string("prefs-") + c.name);
        std::ofstream(dir / "preferences.json", std::ios::binary) << c.text;
        LogCapture log;
        Preferences p;
        p.Open(dir);
        EXPECT_FALSE(p.HasKey("first_load")) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, (dir / "preferences.json").string())) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.says)) << c.name;
        // The first change after the refusal must create a new file and leave the one set aside as
        // it is.
        p.SetInt("first_load", 0);
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("preferences.json.broken")) {
                ++aside;
                // The explicit limit of 4 MiB leaves room to read the oversized case back whole.
                EXPECT_EQ(ReadFile(e.path(), nullptr, std::size_t{4} << 20).value_or(""), c.text) << c.name;
            }
        EXPECT_EQ(aside, 1) << c.name;
        Preferences again;
        again.Open(dir);
        // The fallback 7 differs from the stored 0, so a file that was not written would show.
        EXPECT_EQ(again.GetInt("first_load", 7), 0) << c.name;
    }
}

TEST(Files, AtomicWriteReplacesWholeFiles) {
    const fs::path dir = FreshFolder("files");
    const fs::path f = dir / "sub" / "a.txt";
    // The folder "sub" does not exist yet; the write has to make it.
    ASSERT_TRUE(WriteFileAtomically(f, "one"));
    ASSERT_TRUE(WriteFileAtomically(f, "two"));
    EXPECT_EQ(*ReadFile(f), "two");
    EXPECT_FALSE(fs::exists(f.string() + ".tmp"));
    std::ofstream(dir / "plain-file") << "x";
    std::string error;
    // The parent here is a plain file, so nothing can be created below it. The write must return
    // false with a reason and leave that file's text alone.
    EXPECT_FALSE(WriteFileAtomically(dir / "plain-file" / "x", "y", &error));
    EXPECT_NE(error.find("open"), std::string::npos) << error;
    EXPECT_EQ(*ReadFile(dir / "plain-file"), "x");
}

// Makes file operations fail for as long as it lives.
struct FileFaults {
    // The hook is given the operation, its running number and the path, and returns 0 to let it
    // proceed or the errno value it shall fail with.
    explicit FileFaults(FileFaultHook hook) { SetFileFaultHookForTesting(std::move(hook)); }
    // Clears the hook even when an ASSERT leaves the test early. It does not restore an earlier
    // hook, so these objects must not be nested.
    ~FileFaults() { SetFileFaultHookForTesting(nullptr); }
};

// Files whose size cannot be known: a FIFO would wait for a writer, /dev/zero never ends.
void PlaceOddFile(const fs::path& file, const std::string& kind) {
    // Frees the name first, because mkfifo and create_symlink fail on one that is taken.
    fs::remove(file);
    if (kind == "fifo") {
        // ASSERT returns from this helper only, not from the test that called it, and is allowed
        // here because the function returns void.
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (kind == "zero") fs::create_symlink("/dev/zero", file);
    if (kind == "folder") fs::create_directories(file);
}

TEST(Files, ReadsRefuseWhatIsNotARegularFileAndStopAtTheirLimit) {
    TRIMLINE_SKIP_ON_WEB("FIFOs");
    const fs::path dir = FreshFolder("files-odd");
    for (const std::string kind : {"fifo", "zero", "folder"}) {
        const fs::path f = dir / ("odd-" + kind);
        PlaceOddFile(f, kind);
        std::string error;
        EXPECT_FALSE(ReadFile(f, &error).has_value()) << kind;
        EXPECT_EQ(error, "not a regular file") << kind;

        // Preferences in its place start empty with the reason logged.
        PlaceOddFile(dir / "preferences.json", kind);
        LogCapture log;
        Preferences p;
        p.Open(dir);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "PREFS: cannot read")) << kind;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file")) << kind;
        // Clears the name whether or not Open left the odd file in place; for the link only the
        // link goes.
        fs::remove_all(dir / "preferences.json");
    }
    const fs::path f = dir / "sized";
    std::ofstream(f, std::ios::binary) << std::string(100, 'x');
    // The limit is inclusive: 100 bytes pass a limit of 100 and are refused at 99.
    EXPECT_EQ(ReadFile(f, nullptr, 100).value_or("").size(), 100u);
    std::string error;
    EXPECT_FALSE(ReadFile(f, &error, 99).has_value());
    EXPECT_EQ(error, "larger than 99 bytes");
    EXPECT_FALSE(ReadFile(dir / "missing", &error).has_value());
    EXPECT_EQ(error, "No such file or directory");
}

TEST(Files, TheBackupOptionKeepsTheFileBeingReplaced) {
    const fs::path dir = FreshFolder("files-backup");
    const fs::path f = dir / "a.txt";
    const fs::path bak = dir / "a.txt.bak";
    std::string backupError;
    // Holds a pointer to backupError, so the string has to outlive the writes that use these
    // options.
    const AtomicWriteOptions keep{bak, &backupError};
    ASSERT_TRUE(WriteFileAtomically(f, "one", nullptr, keep));
    EXPECT_FALSE(fs::exists(bak));  // nothing was there to keep
    ASSERT_TRUE(WriteFileAtomically(f, "two", nullptr, keep));
    ASSERT_TRUE(WriteFileAtomically(f, "three", nullptr, keep));
    EXPECT_EQ(*ReadFile(f), "three");
    // Only one generation is kept: the third write replaced the backup "one" with "two".
    EXPECT_EQ(*ReadFile(bak), "two");
    EXPECT_TRUE(backupError.empty()) << backupError;
    // Where no link can be made the text is copied.
    {
        // EXDEV is what the system reports for a hard link across file systems. Only links fail
        // here, so the write itself must still succeed.
        FileFaults faults([](FileOp op, long, const fs::path&) { return op == FileOp::Link ? EXDEV : 0; });
        ASSERT_TRUE(WriteFileAtomically(f, "four", nullptr, keep));
    }
    EXPECT_EQ(*ReadFile(bak), "three");
    // Only the file and its backup may remain; a leftover temporary file would have another
    // extension.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().extension(), e.path() == bak ? ".bak" : ".txt") << e.path();
}

// Whichever operation fails, counted over a run of writes: the write reports it, no stray file stays
// and the files hold the old or the new text, never a part of it.
TEST(Files, EachOperationOfARunOfWritesMayFail) {
    const fs::path dir = FreshFolder("files-faults");
    const fs::path f = dir / "a.txt";
    const fs::path bak = dir / "a.txt.bak";
    const AtomicWriteOptions keep{bak, nullptr};
    // Three writes to the same file: the first has nothing to back up, the second makes the backup
    // and the third replaces it. Their results are kept in order.
    auto run = [&] {
        std::vector<bool> written;
        for (const char* text : {"one", "two", "three"})
            written.push_back(WriteFileAtomically(f, text, nullptr, keep));
        return written;
    };
    long total = 0;
    {
        // A hook that lets everything through, used to learn how many operations a run without
        // faults takes.
        FileFaults none([](FileOp, long, const fs::path&) { return 0; });
        run();
        total = FileOpCountForTesting();
    }
    // Guards the loop below: if operations stopped reporting to the hook, it would run few or no
    // times and the test would pass without checking anything.
    ASSERT_GT(total, 12);
    for (long n = 1; n <= total; ++n) {
        fs::remove_all(dir);
        std::vector<bool> written;
        {
            // Fails exactly the nth operation and lets the later ones proceed, so the writes after
            // the failed one also show that they recover. This relies on the numbering starting
            // again at 1 with each new hook.
            FileFaults faults([n](FileOp, long number, const fs::path&) { return number == n ? EIO : 0; });
            written = run();
        }
        // The text of the last write that reported success, so results of true, false, false mean
        // "one". The file must match it exactly: a write that returns false must have changed
        // nothing.
        const char* last = written[2] ? "three" : (written[1] ? "two" : (written[0] ? "one" : nullptr));
        EXPECT_EQ(ReadFile(f).value_or("<none>"), last ? last : "<none>") << n;
        const std::string backup = ReadFile(bak).value_or("<none>");
        // With the last two writes successful the backup is normally "two". It may still be "one"
        // when the failed operation belonged to the third write's backup, since that does not make
        // the write itself fail.
        if (written[2] && written[1]) {
            EXPECT_TRUE(backup == "two" || backup == "one") << n << backup;
        }
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_NE(e.path().extension(), ".tmp") << n << e.path();
    }
}

TEST(Preferences, TheyAreWrittenThroughTheAtomicWrite) {
    const fs::path dir = FreshFolder("prefs-faults");
    Preferences p;
    p.Open(dir);
    p.SetInt("first_load", 1);
    LogCapture log;
    {
        // Rename is the step that puts the finished temporary file in place of the old one, so
        // failing it leaves the new text written but never visible.
        FileFaults faults([](FileOp op, long, const fs::path&) { return op == FileOp::Rename ? EACCES : 0; });
        p.SetInt("first_load", 0);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PREFS: cannot write")) << "rename failed";
    Preferences again;
    again.Open(dir);
    // Read by a second object from disk: the value from before the failed change is still there.
    EXPECT_EQ(again.GetInt("first_load"), 1);
}

TEST(Resources, NamesStayInsideTheDataFolder) {
    const fs::path dir = FreshFolder("res");
    std::ofstream(dir / "levels.json") << "{}";
    Resources r(dir);
    EXPECT_TRUE(r.Find("levels", ".json"));
    EXPECT_FALSE(r.Find("../levels", ".json"));
    // Joining an absolute path to a folder with std::filesystem drops the folder, so such a name
    // has to be refused before the two are joined.
    EXPECT_FALSE(r.Find("/etc/passwd", ""));
    EXPECT_FALSE(r.Find("missing", ".json"));
    LogCapture log;
    EXPECT_FALSE(r.LoadText("missing", ".json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing.json"));
}

}  // namespace

namespace Ostrel::Managers::ScoreSystem {
// Declared outside the unnamed namespace above, which would otherwise become part of the full
// name.
struct ScoreManager {};
}  // namespace Ostrel::Managers::ScoreSystem
struct BannerZoneUpdater {};

// A type in the global namespace has nothing to drop, so its full and short names are equal.
TEST(TypeNames, FullNamesUseDotsShortNamesDropTheNamespace) {
    EXPECT_EQ(FullTypeName<Ostrel::Managers::ScoreSystem::ScoreManager>(), "Ostrel.Managers.ScoreSystem.ScoreManager");
    EXPECT_EQ(ShortTypeName<Ostrel::Managers::ScoreSystem::ScoreManager>(), "ScoreManager");
    EXPECT_EQ(FullTypeName<BannerZoneUpdater>(), "BannerZoneUpdater");
    EXPECT_EQ(ShortTypeName<BannerZoneUpdater>(), "BannerZoneUpdater");
}
