#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/compat/Threads.hpp"
#include "services/analytics/IAnalytics.hpp"

namespace Services {

// The analytics service of the desktop and headless builds: each event is one JSON object a line,
// {"time": ..., "session": ..., "event": ..., "parameters": {...}}, appended to "analytics.jsonl" in
// the private data folder and flushed at once, so a crash loses at most the line being written.
// When the file would pass its size bound it becomes "analytics.jsonl.1" (replacing the older one)
// and a new file starts.
//
// The dependency check runs on a thread of its own (inline where the build has no threads, on the
// web): it makes sure the folder and the file can be written. Events logged before it completes wait in memory, in order, and are written when it does
// (or, if it never ran, when the service shuts down). Problems are logged ("ANALYTICS: ...") and
// never reach the game.
//
// The file is opened as every file of the private folder is (no link followed, nothing but a
// regular file, never waiting on a FIFO), and no lock the game's thread takes is held while it is.
// An open or a move to ".1" that fails is tried again after 1, 2, 4 ... up to 64 events, and said
// once; the file never grows past its bound, so while it cannot be moved the newest events are not
// kept (said once too).
class LocalAnalytics final : public IAnalytics {
public:
    struct Options {
        std::filesystem::path folder;  // the private data folder; empty: nothing is written
        std::string fileName = "analytics.jsonl";
        std::uintmax_t maxBytes = 1u << 20;
        std::string session;  // empty: a new id for this run
        // The status the check reports instead of its own finding (a device without the services).
        std::optional<DependencyStatus> forcedStatus;
        // Runs on the check's thread before it completes (tests hold the check open with it).
        std::function<void()> duringCheck;
        // Hears the check's result on the check's thread, before the game's completion step (a
        // replay keeps it).
        std::function<void(DependencyStatus)> onChecked;
    };

    explicit LocalAnalytics(Options options);
    // Waits for the check and writes what still waits.
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) override;
    using IAnalytics::LogEvent;
    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) override;

    bool CheckCompleted() const;
    // Blocks until the check (and its completion step) has run; nothing when none was started.
    void WaitForCheck();
    std::filesystem::path FilePath() const;
    const std::string& Session() const { return _session; }

    // The events of an analytics file, in order. A line that does not parse (the torn last line of
    // a crash) is skipped with a warning.
    static std::vector<nlohmann::json> ReadEvents(const std::filesystem::path& file);

    // UTC, to the millisecond: "2026-12-24T07:55:11.123Z" (and "1969-12-31T23:59:59.632Z" before 1970).
    static std::string TimeStamp(std::chrono::system_clock::time_point at);

private:
    // Tries again after a run of failures, waiting twice as many events each time (up to 64).
    struct Backoff {
        int failures = 0;
        int skip = 0;
        bool Waiting() {
            if (skip == 0)
                return false;
            --skip;
            return true;
        }
        void Failed() { skip = 1 << std::min(failures++, 6); }
        void Succeeded() { failures = skip = 0; }
    };

    DependencyStatus RunCheck();
    void Write(const std::string& line);
    bool Open();
    void Close();
    bool Rotate();
    void WriteFailed(const std::string& what);

    const Options _options;
    const std::string _session;

    mutable std::mutex _mutex;
    bool _checkCompleted = false;
    std::vector<std::string> _waiting;  // lines logged before the check completed

    // The file. Until the check completes only its thread touches these; from then on, holders of
    // _mutex (the check's open runs without it: the game's thread never waits on a file's open).
    int _fd = -1;
    std::uintmax_t _size = 0;
    bool _failing = false;  // the last open or write failed (one log line per run of failures)
    Backoff _openBackoff;
    Backoff _rotateBackoff;

    std::mutex _threadMutex;
    std::thread _check;
#if !TRIMLINE_HAS_THREADS
    bool _checkStarted = false;  // the check ran inline (no threads)
#endif
};

}  // namespace Services
