/*
 * Checks the local analytics service, which appends game events as JSON lines to analytics.jsonl
 * in a private folder. A test typically points the service at a temporary folder, starts the
 * dependency check, waits for it, logs events and reads the file back to compare names and order.
 * Events logged before the check ends are held in memory, so the tests call WaitForCheck before
 * they rely on the file or on what the completion callback wrote. Failures are judged through
 * captured log lines and the reported status, as the service is expected to carry on without
 * throwing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "HostileEntries.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "services/analytics/LocalAnalytics.hpp"
#include "WebSkip.hpp"

namespace fs = std::filesystem;
using Services::DependencyStatus;
using Services::LocalAnalytics;

namespace {

// A scratch folder wiped both before and after use, with the process id in its name so that
// parallel runs don't collide. The constructor doesn't create it: the service has to, or the test
// does so itself. Declare it before the service, so that it is destroyed after the service has
// finished with the file.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() /
               ("trimline-analytics-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// at() and get() throw on an event without a string name, so a malformed one fails the test
// instead of being skipped.
std::vector<std::string> Names(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> names;
    for (const auto& e : events)
        names.push_back(e.at("event").get<std::string>());
    return names;
}

LocalAnalytics::Options In(const fs::path& folder) {
    LocalAnalytics::Options o;
    o.folder = folder;
    o.session = "session-1";
    return o;
}

TEST(LocalAnalytics, EventsBeforeTheCheckWaitInOrderAndTheCheckCompletesOffTheMainThread) {
    TRIMLINE_SKIP_ON_WEB("threads (the check runs inline there)");
    TempFolder dir("order");
    std::promise<void> release;
    // Holds the check open until set_value, which makes "before the check" a fixed state and not a
    // race. The shared future keeps the lambda copyable; a plain std::future would make it
    // move-only.
    auto options = In(dir.path);
    options.duringCheck = [gate = release.get_future().share()] { gate.wait(); };
    LocalAnalytics analytics(options);

    std::thread::id completedOn;
    // Starts at a value other than the expected one, so a callback that did not run shows up. The
    // thread id alone would not reveal it, since a default id also differs from this thread's.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        completedOn = std::this_thread::get_id();
        status = s;
        if (s == DependencyStatus::Available)
            analytics.LogEvent(Services::IAnalytics::EventAppOpen);
    });
    analytics.LogEvent("CompleteLevel_1");
    analytics.LogEvent("Defeat_2",
                       {{"health", std::int64_t{0}}, {"progress", 0.5}, {"skin", std::string("razor")}});
    EXPECT_FALSE(analytics.CheckCompleted());
    EXPECT_TRUE(LocalAnalytics::ReadEvents(analytics.FilePath()).empty())
        << "nothing written before the check";

    // Nothing above may return early: the service would then be destroyed while its check still
    // waits at the gate. That is why the checks up to here are EXPECT and not ASSERT.
    release.set_value();
    // Also makes it safe to read completedOn and status, which the callback writes on the other
    // thread.
    analytics.WaitForCheck();
    analytics.LogEvent("Restart_2");
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(completedOn, std::this_thread::get_id());

    const auto events = LocalAnalytics::ReadEvents(dir.path / "analytics.jsonl");
    // The two waiting events come first although app_open is logged inside the completion
    // callback: the queue is written out ahead of it.
    EXPECT_EQ(Names(events),
              (std::vector<std::string>{"CompleteLevel_1", "Defeat_2", "app_open", "Restart_2"}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1]["parameters"],
              nlohmann::json::parse(R"({"health":0,"progress":0.5,"skin":"razor"})"));
    EXPECT_EQ(events[0]["session"], "session-1");
    EXPECT_TRUE(events[0]["time"].is_string());

    // One object a line, its keys in this order.
    std::ifstream in(dir.path / "analytics.jsonl");
    std::string first;
    std::getline(in, first);
    // Looks at the raw text, because a parsed nlohmann::json object sorts its keys and would hide
    // the written order.
    EXPECT_EQ(first.find("{\"time\":"), 0u) << first;
    EXPECT_LT(first.find("\"session\""), first.find("\"event\""));
    EXPECT_LT(first.find("\"event\""), first.find("\"parameters\":{}"));
}

TEST(LocalAnalytics, RotatesOnceAtItsBound) {
    TempFolder dir("rotate");
    auto options = In(dir.path);
    // A line here takes about 100 bytes, so a file holds about four events. Twelve events need
    // about 1200 bytes, more than the 800 that the two files may hold together, so the oldest must
    // be dropped.
    options.maxBytes = 400;
    LocalAnalytics analytics(options);
    analytics.CheckAndFixDependenciesAsync(nullptr);
    analytics.WaitForCheck();
    std::vector<std::string> logged;
    for (int i = 0; i < 12; ++i) {
        logged.push_back("CompleteLevel_" + std::to_string(i));
        analytics.LogEvent(logged.back());
    }
    const fs::path file = dir.path / "analytics.jsonl";
    const fs::path older = dir.path / "analytics.jsonl.1";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(file), 400u);
    EXPECT_LE(fs::file_size(older), 400u);
    EXPECT_FALSE(fs::exists(dir.path / "analytics.jsonl.2"));

    // The two files together hold the newest events, in order, each once.
    auto kept = Names(LocalAnalytics::ReadEvents(older));
    const auto newest = Names(LocalAnalytics::ReadEvents(file));
    kept.insert(kept.end(), newest.begin(), newest.end());
    ASSERT_FALSE(kept.empty());
    ASSERT_LT(kept.size(), logged.size()) << "the oldest went with the second rotation";
    // Compares with the tail of the same length: if eight were kept, they must be CompleteLevel_4
    // to CompleteLevel_11. A gap, a duplicate or a swap at the file boundary breaks the match.
    EXPECT_EQ(kept, std::vector<std::string>(logged.end() - static_cast<long>(kept.size()), logged.end()));
}

TEST(LocalAnalytics, ATornLastLineLosesNothingBeforeItAndNothingAfter) {
    TempFolder dir("torn");
    const fs::path file = dir.path / "analytics.jsonl";
    {
        LocalAnalytics analytics(In(dir.path));
        analytics.CheckAndFixDependenciesAsync(nullptr);
        analytics.WaitForCheck();
        for (const char* e : {"CompleteLevel_1", "CompleteLevel_2", "CompleteLevel_3"})
            analytics.LogEvent(e);
    }
    // A crash in the middle of writing the third line.
    fs::resize_file(file, fs::file_size(file) - 20);
    Engine::LogCapture log;
    EXPECT_EQ(Names(LocalAnalytics::ReadEvents(file)),
              (std::vector<std::string>{"CompleteLevel_1", "CompleteLevel_2"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "line 3 is not a whole event"));

    // The next run starts on a line of its own.
    {
        LocalAnalytics analytics(In(dir.path));
        analytics.CheckAndFixDependenciesAsync(nullptr);
        analytics.WaitForCheck();
        analytics.LogEvent("CompleteLevel_3");
    }
    // CompleteLevel_3 appears once, from the second run. Had it been appended straight after the
    // torn text, both would form one unreadable line and the new event would be lost too.
    EXPECT_EQ(Names(LocalAnalytics::ReadEvents(file)),
              (std::vector<std::string>{"CompleteLevel_1", "CompleteLevel_2", "CompleteLevel_3"}));
}

TEST(LocalAnalytics, AFolderThatCannotBeWrittenIsLoggedNotFatal) {
    TempFolder dir("blocked");
    fs::create_directories(dir.path);
    // A regular file as the parent makes folder creation fail for every user, whereas permission
    // bits would not stop root. The temporary stream closes the file at the end of the statement.
    std::ofstream(dir.path / "not-a-folder") << "x";
    Engine::LogCapture log;
    LocalAnalytics analytics(In(dir.path / "not-a-folder" / "trimline"));
    DependencyStatus status = DependencyStatus::Available;
    analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    analytics.WaitForCheck();
    analytics.LogEvent("CompleteLevel_1");
    analytics.LogEvent("CompleteLevel_2");
    EXPECT_NE(status, DependencyStatus::Available);
    // The failed check and both later events share a single error line, so a broken disk can't
    // flood the log.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u) << "one line for the run of failures";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ANALYTICS: cannot create the private data folder"));

    // Default options name no folder. That counts as analytics being switched off, so it gives its
    // own status and a warning in place of an error.
    LocalAnalytics none(LocalAnalytics::Options{});
    none.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    none.WaitForCheck();
    none.LogEvent("CompleteLevel_1");
    EXPECT_EQ(status, DependencyStatus::UnavailableDisabled);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "ANALYTICS: no private data folder"));
}

TEST(LocalAnalytics, AFailedCheckStillKeepsTheEventsAndUnstartedChecksLoseNone) {
    TempFolder dir("failed");
    {
        auto options = In(dir.path);
        // The forced status is only reported to the callback; the local file works regardless, so
        // Defeat_4 is still written.
        options.forcedStatus = DependencyStatus::UnavailableUpdaterequired;
        LocalAnalytics analytics(options);
        DependencyStatus status = DependencyStatus::Available;
        analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
        analytics.WaitForCheck();
        analytics.LogEvent("Defeat_4");
        EXPECT_STREQ(Services::DependencyStatusName(status), "UnavailableUpdaterequired");
    }
    {
        // No check is started, so the event is still waiting when the scope ends and the
        // destructor has to write it. It lands after Defeat_4 because the file is appended to.
        LocalAnalytics neverChecked(In(dir.path));
        neverChecked.LogEvent("Restart_4");
    }
    EXPECT_EQ(Names(LocalAnalytics::ReadEvents(dir.path / "analytics.jsonl")),
              (std::vector<std::string>{"Defeat_4", "Restart_4"}));
}

TEST(LocalAnalytics, EventsFromManyThreadsStayWholeLines) {
    TRIMLINE_SKIP_ON_WEB("threads");
    TempFolder dir("threads");
    LocalAnalytics analytics(In(dir.path));
    // Not waited for, so the threads may log both while the check runs and after it, mixing queued
    // and direct writes.
    analytics.CheckAndFixDependenciesAsync(nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&analytics, t] {
            for (int i = 0; i < 50; ++i)
                analytics.LogEvent("Thread_" + std::to_string(t), {{"i", std::int64_t{i}}});
        });
    }
    for (auto& t : threads)
        t.join();
    analytics.WaitForCheck();
    const auto events = LocalAnalytics::ReadEvents(dir.path / "analytics.jsonl");
    ASSERT_EQ(events.size(), 200u);
    // The next number expected from each thread. Lines of different threads may interleave freely,
    // but within one thread i must run 0, 1, 2 and so on up to 49.
    std::vector<int> next(4, 0);
    for (const auto& e : events) {
        // The last character is enough to tell the thread because the indices are the single
        // digits 0 to 3.
        const int t = e["event"].get<std::string>().back() - '0';
        EXPECT_EQ(e["parameters"]["i"].get<int>(), next[t]++) << "each thread's events keep their order";
    }
}

// Whatever stands in the file's place (a FIFO above all, whose open would wait for a reader for good
// while the check holds the game's lock) is refused at once with the file named: the check completes,
// the game's events return at once and the service shuts down.
TEST(LocalAnalytics, EntriesThatAreNoRegularFileAreRefusedWithoutHoldingTheGame) {
    TRIMLINE_SKIP_ON_WEB("FIFOs and sockets");
    HostileEntries::HangGuard guard;
    for (const HostileEntries::Kind kind : HostileEntries::AllKinds()) {
        const std::string what = HostileEntries::Name(kind);
        TempFolder dir("hostile");
        TempFolder outside("hostile-outside");
        HostileEntries::Entry entry(kind, dir.path / "analytics.jsonl", outside.path);
        Engine::LogCapture log;
        DependencyStatus status = DependencyStatus::Available;
        {
            // The inner scope destroys the service before the checks below, so anything it logs or
            // writes at shutdown is counted too.
            LocalAnalytics analytics(In(dir.path));
            analytics.LogEvent("CompleteLevel_1");  // waits for the check
            analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
            analytics.LogEvent("CompleteLevel_2");  // before, during or after the check's open
            analytics.WaitForCheck();
            for (int i = 3; i < 10; ++i)
                analytics.LogEvent("CompleteLevel_" + std::to_string(i));
        }
        EXPECT_NE(status, DependencyStatus::Available) << what;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ANALYTICS: cannot open " + entry.At().string()))
            << what;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a regular file")) << what;
        // Covers the check and all nine events, whichever side of the open CompleteLevel_2 falls
        // on.
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u) << what << ": one line for the run of failures";
        entry.ExpectNothingWrittenThrough("analytics, " + what);
    }
}

// A move to ".1" that fails (here a folder holds that name) is tried again ever less often and said
// once; the file does not grow past its bound meanwhile, and once the move works again events are
// kept again.
TEST(LocalAnalytics, AFailedRotationIsTriedAgainLessOftenSaidOnceAndTheFileKeepsItsBound) {
    TempFolder dir("rotate-fails");
    auto options = In(dir.path);
    options.maxBytes = 400;
    const fs::path file = dir.path / "analytics.jsonl";
    const fs::path older = dir.path / "analytics.jsonl.1";
    // The child keeps the folder from being empty, so a plain remove can't clear the name and the
    // move goes on failing.
    fs::create_directories(older / "in-the-way");
    LocalAnalytics analytics(options);
    analytics.CheckAndFixDependenciesAsync(nullptr);
    analytics.WaitForCheck();
    long tries = 0;
    // Counts the attempts to move the file away. Returning 0 lets the operation go ahead, as the
    // later successful move shows. The hook is installed once the check is done, so no check
    // thread runs while it is set.
    Engine::SetFileFaultHookForTesting([&](Engine::FileOp op, long, const fs::path& from) {
        tries += op == Engine::FileOp::Rename && from == file ? 1 : 0;
        return 0;
    });
    Engine::LogCapture log;
    for (int i = 0; i < 300; ++i)
        analytics.LogEvent("CompleteLevel_" + std::to_string(i));
    EXPECT_LE(fs::file_size(file), 400u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ANALYTICS: cannot move " + file.string()));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "new events are not kept"));
    EXPECT_GE(tries, 2);
    // The file is full after about four events, so a try on each later event would give nearly
    // 300. The lower bound shows that it does not give up after the first failure.
    EXPECT_LE(tries, 16) << "tried again on every event";

    fs::remove_all(older);
    // The gap between tries must have stayed short enough for one to fall within these hundred
    // events; a wait that doubled without limit could outlast them.
    for (int i = 300; i < 400; ++i)
        analytics.LogEvent("CompleteLevel_" + std::to_string(i));
    // The hook refers to locals of this test, so it must be cleared before the test can return,
    // including through the ASSERTs below.
    Engine::SetFileFaultHookForTesting(nullptr);
    ASSERT_TRUE(fs::is_regular_file(older));
    EXPECT_LE(fs::file_size(file), 400u);
    const auto newest = Names(LocalAnalytics::ReadEvents(file));
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back(), "CompleteLevel_399");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
}

// The time stamps are whole seconds and milliseconds by floor division, before 1970 too.
TEST(LocalAnalytics, TimeStampsAreWellFormedBeforeAndAfter1970) {
    using std::chrono::milliseconds;
    // Worked case: -368 ms floors to second -1 with 632 ms left over, giving 23:59:59.632.
    // Division that truncates would give second 0 and a negative remainder. Likewise -1001 becomes
    // second -2 plus 999 ms.
    const struct {
        long long ms;
        const char* stamp;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {-368, "1969-12-31T23:59:59.632Z"},
        {-1000, "1969-12-31T23:59:59.000Z"},
        {-1001, "1969-12-31T23:59:58.999Z"},
        {-86400000LL * 365 - 5, "1968-12-31T23:59:59.995Z"},
        {1798098911123LL, "2026-12-24T07:55:11.123Z"},
    };
    for (const auto& c : cases) {
        // The cast is explicit because the tick length of system_clock differs between platforms.
        const std::chrono::system_clock::time_point at{
            std::chrono::duration_cast<std::chrono::system_clock::duration>(milliseconds(c.ms))};
        EXPECT_EQ(LocalAnalytics::TimeStamp(at), c.stamp) << c.ms;
    }
}

TEST(LocalAnalytics, NamesThePhoneWouldRefuseAreWarnedAbout) {
    TempFolder dir("names");
    Engine::LogCapture log;
    LocalAnalytics analytics(In(dir.path));
    analytics.LogEvent("CompleteLevel_12");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u);
    // The three names break one rule each: a space, a leading digit and a length of 41. No check
    // is started, so the warnings have to come from the LogEvent call itself.
    analytics.LogEvent("Complete Level");
    analytics.LogEvent("1st_level");
    analytics.LogEvent(std::string(41, 'a'));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3u);
}

#if !TRIMLINE_HAS_THREADS
// Without threads (the web) the check runs inline: it and its completion step are done before the
// call returns, the events that waited for it are written first, and a second check is refused.
TEST(LocalAnalytics, WithoutThreadsTheCheckAndItsCompletionRunBeforeTheCallReturns) {
    TempFolder dir("inline");
    Engine::LogCapture log;
    LocalAnalytics analytics(In(dir.path));
    analytics.LogEvent("CompleteLevel_1");
    DependencyStatus status = DependencyStatus::UnavailableOther;
    bool completed = false;
    analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        status = s;
        completed = true;
        analytics.LogEvent(Services::IAnalytics::EventAppOpen);
    });
    // Read before WaitForCheck on purpose: only an inline run can have set it by now.
    EXPECT_TRUE(completed);
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_TRUE(analytics.CheckCompleted());
    analytics.LogEvent("Restart_1");
    // The refused call must drop its callback as well, not merely skip the check, hence the
    // failure inside it.
    analytics.CheckAndFixDependenciesAsync([](DependencyStatus) { ADD_FAILURE() << "a second check ran"; });
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "ANALYTICS: the dependency check was already started"));
    analytics.WaitForCheck();
    EXPECT_EQ(Names(LocalAnalytics::ReadEvents(dir.path / "analytics.jsonl")),
              (std::vector<std::string>{"CompleteLevel_1", "app_open", "Restart_1"}));
}
#endif

}  // namespace
