/*
 * Plays careers on several threads, writes their rows to a folder, and joins the folders of
 * separate shards into one. Run lists the careers of its shard as jobs, lets the threads take them
 * from a shared counter, and gathers the results in job order once the threads have joined.
 * WriteResults stores those rows with the Meta it is given. Merge reads such folders back, checks
 * that they are the distinct and complete shards of one run, sorts the rows, and writes the same
 * set of files marked as shard 1/1.
 */
#include "tools/sim/Simulation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/FileUtil.hpp"

namespace Sim {

namespace {

// One career to play: an index into RunSettings::profiles and the career's number, which is
// counted over the whole run and not within the shard.
struct Job {
    std::size_t profile = 0;
    int career = 0;
};

// Redraws one line in place by starting with a carriage return. The time left assumes the
// remaining careers take as long on average as the finished ones: 50 of 200 done in 20 seconds
// gives 20 * 150 / 50 = 60, shown as "1:00". With none done there is no average yet, hence
// "--:--".
void DrawProgress(std::size_t done, std::size_t total, long plays, double elapsed) {
    constexpr int kWidth = 30;
    // Rounds down, so 50 of 200 fills 7 of 30 places and the bar is full only at the end. No jobs
    // at all counts as full, which also avoids dividing by zero.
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

// `shards` must be at least 1, as it is a divisor here. Shard 2 of 4 plays careers 1, 5, 9 and so
// on of each profile, so every career falls to exactly one shard.
RunResult Run(const RunSettings& s) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<Job> jobs;
    for (std::size_t p = 0; p < s.profiles.size(); ++p)
        for (int c = 0; c < s.careers; ++c)
            if (c % s.shards == s.shard - 1)
                jobs.push_back({p, c});
    // Sized before the threads start and never resized while they run: each thread writes only to
    // the slots of the jobs it took, so no lock is needed.
    std::vector<CareerResult> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<long> plays{0};
    auto work = [&] {
        // The atomic increment hands each index to one thread. Each thread stops at its first
        // index past the end, so `next` finishes above jobs.size().
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            results[i] = PlayCareer(s.profiles[jobs[i].profile], jobs[i].career, s.seed, s.career, &plays);
            ++done;
        }
    };
    // No more threads than jobs: 8 threads for 3 jobs become 3. With no jobs one thread still
    // starts and ends at once.
    const int threads = std::max(1, std::min<int>(s.threads, static_cast<int>(jobs.size())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    if (s.progress) {
        // The calling thread only polls the counters here. It is the join below, not `done`, that
        // makes `results` ready to read.
        while (done.load() < jobs.size()) {
            DrawProgress(done.load(), jobs.size(), plays.load(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    for (auto& t : pool)
        t.join();
    RunResult out;
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (s.progress) {
        // The loop above may end without having drawn the full count, so the finished bar is drawn
        // once more before the line is closed.
        DrawProgress(jobs.size(), jobs.size(), plays.load(), out.wallSeconds);
        std::fputc('\n', stderr);
    }
    // Jobs are in profile and career order already: the rows come out in that order whatever the threads.
    for (auto& r : results) {
        out.plays += static_cast<long>(r.attempts.size());
        std::move(r.attempts.begin(), r.attempts.end(), std::back_inserter(out.attempts));
        out.careers.push_back(std::move(r.career));
    }
    return out;
}

bool WriteResults(const std::filesystem::path& folder, const Meta& meta, const RunResult& result,
                  std::string& error) {
    std::error_code ec;
    // An existing folder is no error, and files in it with the same names are replaced.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = fmt::format("{}: cannot be made: {}", folder.string(), ec.message());
        return false;
    }
    std::string why;
    if (!Engine::WriteFileAtomically(folder / "meta.json", MetaJson(meta), &why)) {
        error = fmt::format("{}: cannot be written: {}", (folder / "meta.json").string(), why);
        return false;
    }
    std::vector<Cells> attempts;
    attempts.reserve(result.attempts.size());
    for (const auto& a : result.attempts)
        attempts.push_back(ToCells(a));
    std::vector<Cells> careers;
    for (const auto& c : result.careers)
        careers.push_back(ToCells(c));
    // Stops at the first table that fails; files written before it stay in the folder.
    return WriteTable(folder, "attempts", kAttemptsHeader, attempts, kAttemptWords, error) &&
           WriteTable(folder, "careers", kCareersHeader, careers, kCareerWords, error);
}

// All parts are read and checked before anything is written, so a refused merge leaves `out`
// untouched. The rows of every part are held in memory together.
bool Merge(const std::filesystem::path& out, const std::vector<std::filesystem::path>& parts,
           std::string& error) {
    if (parts.empty()) {
        error = "merge: no parts given";
        return false;
    }
    std::optional<Meta> first;
    std::set<int> shardsSeen;
    int shards = 0;
    std::vector<Cells> attempts;
    std::vector<Cells> careers;
    for (const auto& part : parts) {
        std::string why;
        auto text = Engine::ReadFile(part / "meta.json", &why);
        if (!text) {
            error = fmt::format("{}: cannot be read: {}", (part / "meta.json").string(), why);
            return false;
        }
        auto meta = ParseMeta(*text, (part / "meta.json").string(), error);
        if (!meta)
            return false;
        int k = 0, n = 0;
        if (std::sscanf(meta->shard.c_str(), "%d/%d", &k, &n) != 2 || k < 1 || k > n) {
            error =
                fmt::format("{}: \"shard\" is \"{}\", not K/N", (part / "meta.json").string(), meta->shard);
            return false;
        }
        if (!first) {
            first = meta;
            shards = n;
        } else {
            // Profiles must have the same names in the same order. Labels, skin figures and level
            // count are not compared; the merged meta.json takes them from the first part.
            auto same = [&](const Meta& a, const Meta& b) {
                if (a.seed != b.seed || a.careersPerProfile != b.careersPerProfile || a.data != b.data ||
                    a.maxLevels != b.maxLevels || a.profiles.size() != b.profiles.size())
                    return false;
                for (std::size_t i = 0; i < a.profiles.size(); ++i)
                    if (a.profiles[i].name != b.profiles[i].name)
                        return false;
                return true;
            };
            if (!same(*first, *meta) || n != shards) {
                error = fmt::format(
                    "{}: this part is of another run than {} (seed, careers, data, profiles, "
                    "levels or shard count differ)",
                    part.string(), parts.front().string());
                return false;
            }
        }
        if (!shardsSeen.insert(k).second) {
            error = fmt::format("{}: shard {}/{} is given twice", part.string(), k, n);
            return false;
        }
        auto a = ReadTable(part / "attempts.csv", kAttemptsHeader, error);
        if (!a)
            return false;
        auto c = ReadTable(part / "careers.csv", kCareersHeader, error);
        if (!c)
            return false;
        std::move(a->rows.begin(), a->rows.end(), std::back_inserter(attempts));
        std::move(c->rows.begin(), c->rows.end(), std::back_inserter(careers));
    }
    // Maps each profile name to its place in meta.json, so that rows sort in the order the
    // profiles were given and not by alphabet.
    std::map<std::string, std::size_t> order;
    for (std::size_t i = 0; i < first->profiles.size(); ++i)
        order[first->profiles[i].name] = i;
    bool known = true;
    // Sorts by profile place, then by career as a number: as text, "10" would come before "9". An
    // unlisted name gets order.size(), after all real places, and clears `known`, which is why the
    // flag is tested after the sorts.
    auto key = [&](const Cells& row) {
        const auto it = order.find(row.text[0]);
        if (it == order.end())
            known = false;
        return std::pair{it == order.end() ? order.size() : it->second, std::atoll(row.text[1].c_str())};
    };
    // Within a career the rows stay in the order they were played: a career is whole in one part.
    auto byCareer = [&](const Cells& x, const Cells& y) { return key(x) < key(y); };
    // Shards interleave careers, so parts holding careers 0, 2 and 1, 3 come out as 0, 1, 2, 3.
    // The sort has to be stable because the attempts of one career compare equal.
    std::stable_sort(attempts.begin(), attempts.end(), byCareer);
    std::stable_sort(careers.begin(), careers.end(), byCareer);
    if (!known) {
        error = "merge: a row names a profile that meta.json does not list";
        return false;
    }
    // Every number seen is distinct and lies from 1 to `shards`, so an equal count means that none
    // is lacking. With 1/3 and 3/3 given, the message names 2/3.
    if (static_cast<int>(shardsSeen.size()) != shards) {
        std::string missing;
        for (int k = 1; k <= shards; ++k)
            if (!shardsSeen.contains(k))
                missing += fmt::format("{}{}/{}", missing.empty() ? "" : ", ", k, shards);
        error = fmt::format("merge: the parts lack shard {}", missing);
        return false;
    }
    Meta meta = *first;
    // With all shards present the result stands for the whole run, and could itself pass as a
    // single complete part.
    meta.shard = "1/1";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::string why;
    // If the folder could not be made the write is skipped and `why` stays empty, so the message
    // then comes from `ec`.
    if (ec || !Engine::WriteFileAtomically(out / "meta.json", MetaJson(meta), &why)) {
        error =
            fmt::format("{}: cannot be written: {}", (out / "meta.json").string(), ec ? ec.message() : why);
        return false;
    }
    return WriteTable(out, "attempts", kAttemptsHeader, attempts, kAttemptWords, error) &&
           WriteTable(out, "careers", kCareersHeader, careers, kCareerWords, error);
}

}  // namespace Sim
