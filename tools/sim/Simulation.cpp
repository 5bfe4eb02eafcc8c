/*
 * Plays the careers of a run on a pool of threads, and joins the folders of finished shards into
 * one. In Run the workers take job numbers from a shared counter and leave results in a map, while
 * the calling thread takes them out in job order and hands them to the sink; one mutex guards the
 * counters and the map, and one condition variable wakes both sides. Merge first checks from the
 * parts' metadata that they are the distinct shards of one run, then merges the attempts and the
 * careers and commits the metadata last.
 */
#include "tools/sim/Simulation.hpp"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <set>
#include <thread>
#include <tuple>

namespace Sim {

namespace {

// How many careers past the next one to be written may be played and wait, per thread: enough that a
// slow career does not leave the threads idle, few enough that memory stays flat.
constexpr std::size_t kAheadPerThread = 4;

// Rewrites one stderr line: the carriage return goes back to its start and no newline is sent, so
// the caller ends the line. The time left assumes that the pace so far holds: 50 of 200 careers
// after 10 s give 10 * 150 / 50 = 30 s, shown as 0:30, with 30 * 50 / 200 = 7 marks in the bar.
void DrawProgress(std::size_t done, std::size_t total, long plays, double elapsed) {
    constexpr int kWidth = 30;
    const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::string left = "--:--";
    if (done > 0 && done < total) {
        const auto seconds =
            static_cast<long>(elapsed * static_cast<double>(total - done) / static_cast<double>(done));
        left = fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    } else if (done == total) {
        left = "0:00";
    }
    std::fprintf(stderr, "\r[%s] %zu/%zu careers, %ld plays, %s left ", bar.c_str(), done, total, plays,
                 left.c_str());
    std::fflush(stderr);
}

}  // namespace

// Returns true also when the shard has no careers: no thread is started and the loop is skipped.
// The settings must have shards of at least 1, as it divides below, and shard in 1..shards.
bool Run(const RunSettings& s, const CareerSink& take, RunSummary& summary) {
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // Job i is career shard-1 + (i % perProfile) * shards of profile i / perProfile: the order of the
    // profiles file, then career, without a list of every job.
    const auto first = static_cast<std::size_t>(s.shard - 1);
    const auto careers = static_cast<std::size_t>(std::max(s.careers, 0));
    const auto shards = static_cast<std::size_t>(s.shards);
    // Rounded up. With 10 careers, shard 2 of 3 has first = 1 and (10 - 1 + 2) / 3 = 3 careers: 1,
    // 4 and 7. Job 4 is then profile 4 / 3 = 1, career 1 + 1 * 3 = 4.
    const std::size_t perProfile = careers > first ? (careers - first + shards - 1) / shards : 0;
    const std::size_t total = perProfile * s.profiles.size();
    const std::size_t threads = std::max<std::size_t>(
        1, std::min<std::size_t>(static_cast<std::size_t>(std::max(s.threads, 1)), total));
    const std::size_t ahead = kAheadPerThread * threads;

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::size_t, CareerResult> ready;  // played, waiting for the careers before them
    std::size_t next = 0;                       // the next job to be played
    std::size_t written = 0;                    // jobs handed to `take`
    std::size_t done = 0;                       // jobs played
    bool stop = false;
    std::atomic<long> plays{0};

    auto work = [&] {
        while (true) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                // A worker sleeps when it is a whole window ahead: 4 threads give 16, so with
                // written = 0 jobs 0 to 15 may start and job 16 waits until the first is handed
                // over. The job the calling thread waits for is inside the window, so the two
                // sides cannot wait for each other.
                changed.wait(lock, [&] { return stop || next >= total || next < written + ahead; });
                if (stop || next >= total)
                    return;
                i = next++;
            }
            const Profile& profile = s.profiles[i / perProfile];
            const int career = static_cast<int>(first + (i % perProfile) * shards);
            CareerResult result = PlayCareer(profile, career, s.seed, s.career, &plays);
            {
                std::lock_guard lock(mutex);
                ready.emplace(i, std::move(result));
                ++done;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads && total > 0; ++t)
        pool.emplace_back(work);

    bool ok = true;
    summary = RunSummary{};
    double drawn = -1.0;
    while (written < total) {
        CareerResult result;
        {
            std::unique_lock lock(mutex);
            while (!ready.contains(written)) {
                // Four times a second, however often the careers end.
                if (s.progress && elapsed() - drawn >= 0.25) {
                    drawn = elapsed();
                    DrawProgress(done, total, plays.load(), drawn);
                }
                // The timeout keeps the bar moving while a long career holds up the queue; the
                // loop looks in the map again after each wake, whatever caused it.
                changed.wait_for(lock, std::chrono::milliseconds(250));
            }
            summary.mostWaiting = std::max(summary.mostWaiting, ready.size());
            auto node = ready.extract(written);
            result = std::move(node.mapped());
        }
        // The sink runs without the lock, so workers can go on storing results meanwhile. A career
        // it refuses is still counted in the summary.
        ok = take(result);
        summary.plays += static_cast<long>(result.attempts.size());
        ++summary.careers;
        {
            std::lock_guard lock(mutex);
            // Moved on only after the sink is done: the career in its hands still fills a place in
            // the window, which bounds what is held in memory.
            ++written;
            stop = !ok;
        }
        changed.notify_all();
        if (!ok)
            break;
    }
    // The workers use this function's locals by reference, so they must end before it returns.
    // After a stop, a worker in the middle of a career plays it to its end first.
    for (auto& t : pool)
        t.join();
    summary.wallSeconds = elapsed();
    if (s.progress) {
        DrawProgress(done, total, plays.load(), summary.wallSeconds);
        std::fputc('\n', stderr);
    }
    return ok;
}

namespace {

// What makes the parts one run, and which part each is.
struct Part {
    std::filesystem::path folder;
    RunMeta meta;
    Shard shard;
};

// The shard is not compared, as it differs between the parts; Merge checks it apart. The profiles
// must also stand in the same order, since rows are sorted by profile number.
bool SameRun(const RunMeta& a, const RunMeta& b) {
    if (a.seed != b.seed || a.careersPerProfile != b.careersPerProfile || a.data != b.data ||
        a.maxLevels != b.maxLevels || a.profiles.size() != b.profiles.size())
        return false;
    for (std::size_t i = 0; i < a.profiles.size(); ++i)
        if (a.profiles[i].name != b.profiles[i].name)
            return false;
    return true;
}

// The k-way merge of one table: every part's rows are in (profile, career) order and every career is in
// one part, so taking the whole career of the part whose next career comes first gives the rows of a
// single run. Reader is AttemptReader or CareerReader.
template <class Reader, class Row, class Put>
bool MergeTable(const std::vector<Part>& parts, const char* file, Put&& put) {
    std::vector<std::unique_ptr<Reader>> readers;
    std::vector<Row> heads(parts.size());
    using Key = std::tuple<int, std::int64_t, std::size_t>;  // profile, career, part
    // std::greater turns the queue round, so its top is the smallest key. A part is in the queue
    // at most once and leaves it for good when its table ends.
    std::priority_queue<Key, std::vector<Key>, std::greater<>> order;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        readers.push_back(std::make_unique<Reader>(parts[i].folder / file, parts[i].meta));
        if (readers[i]->Next(heads[i]))
            order.emplace(heads[i].profile, heads[i].career, i);
    }
    while (!order.empty()) {
        const auto [profile, career, i] = order.top();
        order.pop();
        bool more = true;
        // Writes the whole career in one go, as the attempts table can have many rows for it. The
        // first row of another career ends the loop and gives the part its new key. With careers 0
        // and 2 in one part and 1 in another, the parts are taken in turn: 0, 1, 2.
        while (more && heads[i].profile == profile && heads[i].career == career) {
            if (!put(heads[i], parts[i].meta))
                return false;
            more = readers[i]->Next(heads[i]);
        }
        if (more)
            order.emplace(heads[i].profile, heads[i].career, i);
    }
    return true;
}

// Each part's table is open at once; the soft limit of open files is raised to the hard one if need be.
bool EnoughFiles(std::size_t parts, std::string& error) {
    constexpr rlim_t kSpare = 64;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return true;
    const rlim_t needed = static_cast<rlim_t>(parts) + kSpare;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        // A process may raise its soft limit up to the hard one. The limit is read back
        // afterwards, so the check below goes by what is in force: 1000 parts need 1000 + 64 =
        // 1064.
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        error = fmt::format(
            "merge: {} parts need {} open files and the limit is {} (ulimit -n); merge them in groups "
            "of shards of the same run instead",
            parts, static_cast<unsigned long long>(needed), static_cast<unsigned long long>(limit.rlim_cur));
        return false;
    }
    return true;
}

}  // namespace

// The checks on the parts all come before the output is opened, so parts that do not fit together
// leave it untouched.
bool Merge(const std::filesystem::path& out, const std::vector<std::filesystem::path>& given,
           std::string& error) {
    if (given.empty()) {
        error = "merge: no parts given";
        return false;
    }
    std::vector<Part> parts;
    std::set<int> shardsSeen;
    try {
        for (const auto& folder : given) {
            Part part{folder, ReadRunMeta(folder / "meta.json"), {}};
            const std::string file = (folder / "meta.json").string();
            if (part.meta.tool != "trimline-sim") {
                error = fmt::format("{}: \"tool\" is not \"trimline-sim\"", file);
                return false;
            }
            const auto shard = ParseShard(part.meta.shard);
            if (!shard) {
                error = fmt::format("{}: \"shard\" is missing; expected K/N", file);
                return false;
            }
            part.shard = *shard;
            if (!parts.empty() &&
                (!SameRun(parts.front().meta, part.meta) || part.shard.n != parts.front().shard.n)) {
                error = fmt::format(
                    "{}: this part is of another run than {} (seed, careers, data, profiles, "
                    "levels or shard count differ)",
                    folder.string(), given.front().string());
                return false;
            }
            if (!shardsSeen.insert(part.shard.k).second) {
                error = fmt::format("{}: shard {}/{} is given twice", folder.string(), part.shard.k,
                                    part.shard.n);
                return false;
            }
            parts.push_back(std::move(part));
        }
    } catch (const ResultsFault& e) {
        error = e.what();
        return false;
    }
    const int shards = parts.front().shard.n;
    if (static_cast<int>(shardsSeen.size()) != shards) {
        // A few names and a count: the list of every missing shard of a large N would be long.
        constexpr int kNamed = 5;
        const int missing = shards - static_cast<int>(shardsSeen.size());
        std::string named;
        int count = 0;
        // With only shard 1 of 8 given, 7 are missing: 2/8 to 6/8 are named and 7 - 5 = 2 more are
        // counted.
        for (int k = 1; k <= shards && count < kNamed; ++k) {
            if (!shardsSeen.contains(k)) {
                named += fmt::format("{}{}/{}", count ? ", " : "", k, shards);
                ++count;
            }
        }
        error = missing > count ? fmt::format("merge: the parts lack {} shards: {} and {} more", missing,
                                              named, missing - count)
                                : fmt::format("merge: the parts lack shard {}", named);
        return false;
    }
    if (!EnoughFiles(parts.size(), error))
        return false;

    ResultsWriter writer;
    if (!writer.Open(out, error))
        return false;
    try {
        // The readers live inside MergeTable, so those of the attempts are gone before those of
        // the careers are made, and one check of the file limit covers both tables.
        if (!MergeTable<AttemptReader, AttemptRow>(parts, "attempts.csv",
                                                   [&](const AttemptRow& row, const RunMeta& meta) {
                                                       return writer.AddAttempt(ToRecord(row, meta), error);
                                                   }) ||
            !MergeTable<CareerReader, CareerRow>(parts, "careers.csv",
                                                 [&](const CareerRow& row, const RunMeta& meta) {
                                                     return writer.AddCareer(ToRecord(row, meta), error);
                                                 }))
            return false;
    } catch (const ResultsFault& e) {
        error = e.what();
        return false;
    }
    // The first part can speak for all, since SameRun held for the others. The joined folder calls
    // itself shard 1 of 1, a whole run.
    Meta meta = ToMeta(parts.front().meta);
    meta.shard = "1/1";
    return writer.Commit(meta, error);
}

}  // namespace Sim
