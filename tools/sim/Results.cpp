/*
 * Writes a run's two tables, each as CSV and as JSON lines, together with its meta.json. A record
 * becomes Cells, RowText makes both lines from the same cells, and ResultsWriter buffers them into
 * temporary files. The calls go Open, then AddAttempt and AddCareer in any mix, then Commit, which
 * renames the temporary files into place. A failed write is remembered in `_error` and blocks
 * adding and committing until the next Open. The ToRecord and ToMeta functions go the other way,
 * from what the reader returns to the types written here.
 */
#include "tools/sim/Results.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace Sim {

namespace {

// Said of every fault before the new files take the old ones' places.
constexpr const char* kKept = "; the folder keeps what it held before";

// A table's buffer goes to the disk once it holds this much.
constexpr std::size_t kFlushBytes = std::size_t{64} << 10;

// Empty fields are kept: "a,,b" gives three parts, and an empty line gives one empty part.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

std::string I(long long v) {
    return std::to_string(v);
}

// One table: its header, its columns' names and which of them hold names (quoted in the JSON lines).
struct Table {
    // The file name without its ending; Open adds ".csv" or ".jsonl".
    const char* stem;
    const char* header;
    // `names` and `words` run in parallel, one entry for each column of the header.
    std::vector<std::string> names;
    std::vector<bool> words;
};

// A word column that matches no name in the header marks nothing, so after a column is renamed its
// texts would go into the JSON without quotes.
Table MakeTable(const char* stem, const char* header, const std::vector<std::string>& wordColumns) {
    Table t{stem, header, Split(header), {}};
    for (const auto& name : t.names) {
        bool word = false;
        for (const auto& w : wordColumns)
            word = word || name == w;
        t.words.push_back(word);
    }
    return t;
}

const Table& AttemptsTable() {
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even with several threads.
    static const Table table = MakeTable("attempts", kAttemptsHeader, {"profile", "result"});
    return table;
}

const Table& CareersTable() {
    static const Table table = MakeTable("careers", kCareersHeader, {"profile"});
    return table;
}

// A row as a CSV line and a JSON line. The cells are our own (numbers, and names checked to be
// letters, digits, '_' and '-'), so none needs escaping.
void RowText(const Table& table, const Cells& row, std::string& csv, std::string& jsonl) {
    csv.clear();
    jsonl.clear();
    // The cells are matched to the columns by position alone, so a row must not have more cells
    // than the table has names.
    for (std::size_t i = 0; i < row.text.size(); ++i) {
        if (i)
            csv += ',';
        csv += row.text[i];
        // With the columns profile (a word) and career, the cells new and 12 give the CSV line
        // new,12 and the JSON line {"profile":"new","career":12}.
        jsonl += i ? ",\"" : "{\"";
        jsonl += table.names[i];
        jsonl += "\":";
        if (table.words[i]) {
            jsonl += '"';
            jsonl += row.text[i];
            jsonl += '"';
        } else {
            jsonl += row.text[i];
        }
    }
    csv += '\n';
    jsonl += "}\n";
}

std::string Errno(int error) {
    return std::strerror(error);
}

// A rename changes the folder's entries, not the file's contents, so syncing the files does not
// cover it; the folder needs an fsync of its own.
bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Large values turn to exponent form: 0.5 gives 0.5, while 1234567 gives 1.23457e+06. So a real
// read back from a table may be slightly off the one that was written.
std::string Real(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// The order here must be that of kAttemptsHeader, since nothing but the position ties a cell to
// its column. ReplayAttempt also picks the earned coins by their position.
Cells ToCells(const AttemptRecord& r) {
    return {{r.profile, I(r.career), I(r.level), I(r.attempt), r.won ? "win" : "defeat", I(r.defeatSector),
             I(r.sectorCount), I(r.hairsShaved), I(r.hairsMissed), I(r.gateMultiplier), Real(r.raceBonus),
             I(r.coinsEarned), I(r.coinsTotal), I(r.skinsOwned), I(r.adsSeen), Real(r.seconds),
             Real(r.careerSeconds), I(r.rewardExtra)}};
}

Cells ToCells(const CareerRecord& r) {
    // The seed does not go through I: it is an unsigned 64-bit value, and its upper half would
    // come out negative as a long long (18446744073709551615 as -1).
    return {{r.profile, I(r.career), std::to_string(r.seed), I(r.levelsWon), I(r.attempts), I(r.coinsEnd),
             I(r.skinsOwned), I(r.allSkinsLevel), Real(r.allSkinsSeconds), I(r.adsSeen), Real(r.seconds)}};
}

// The reader has bounded every count to what an int holds.
AttemptRecord ToRecord(const AttemptRow& row, const RunMeta& meta) {
    AttemptRecord r;
    // The row holds an index, so `meta` must be the one the row was read with; another run's could
    // give the wrong name or have no such entry.
    r.profile = meta.profiles[static_cast<std::size_t>(row.profile)].name;
    r.career = static_cast<int>(row.career);
    r.level = static_cast<int>(row.level);
    r.attempt = static_cast<int>(row.attempt);
    r.won = row.won;
    r.defeatSector = static_cast<int>(row.defeatSector);
    r.sectorCount = static_cast<int>(row.sectorCount);
    r.hairsShaved = static_cast<int>(row.hairsShaved);
    r.hairsMissed = static_cast<int>(row.hairsMissed);
    r.gateMultiplier = static_cast<int>(row.gateMultiplier);
    r.raceBonus = row.raceBonus;
    r.coinsEarned = static_cast<int>(row.coinsEarned);
    r.coinsTotal = static_cast<int>(row.coinsTotal);
    r.skinsOwned = static_cast<int>(row.skinsOwned);
    r.adsSeen = static_cast<int>(row.adsSeen);
    r.seconds = row.seconds;
    r.careerSeconds = row.careerSeconds;
    r.rewardExtra = static_cast<int>(row.rewardExtra);
    return r;
}

CareerRecord ToRecord(const CareerRow& row, const RunMeta& meta) {
    CareerRecord r;
    r.profile = meta.profiles[static_cast<std::size_t>(row.profile)].name;
    r.career = static_cast<int>(row.career);
    r.seed = row.seed;
    r.levelsWon = static_cast<int>(row.levelsWon);
    r.attempts = static_cast<int>(row.attempts);
    r.coinsEnd = static_cast<int>(row.coinsEnd);
    r.skinsOwned = static_cast<int>(row.skinsOwned);
    r.allSkinsLevel = static_cast<int>(row.allSkinsLevel);
    r.allSkinsSeconds = row.allSkinsSeconds;
    r.adsSeen = static_cast<int>(row.adsSeen);
    r.seconds = row.seconds;
    return r;
}

std::string MetaJson(const Meta& m) {
    // The ordered kind of JSON object keeps the fields in the order they are set here, rather than
    // sorting them by key.
    nlohmann::ordered_json j;
    j["tool"] = "trimline-sim";
    j["seed"] = m.seed;
    j["careersPerProfile"] = m.careersPerProfile;
    j["shard"] = m.shard;
    j["data"] = m.data;
    j["skinPrice"] = m.skinPrice;
    j["skinsTotal"] = m.skinsTotal;
    j["levelsInData"] = m.levelsInData;
    // Set before the loop so that a run with no profiles still gets an empty list.
    j["profiles"] = nlohmann::ordered_json::array();
    for (const auto& p : m.profiles)
        j["profiles"].push_back({{"name", p.name}, {"label", p.label}});
    j["maxLevels"] = m.maxLevels;
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

Meta ToMeta(const RunMeta& run) {
    Meta m;
    m.seed = run.seed;
    m.careersPerProfile = static_cast<int>(run.careersPerProfile);
    m.shard = run.shard;
    m.data = run.data;
    m.skinPrice = static_cast<int>(run.skinPrice);
    m.skinsTotal = static_cast<int>(run.skinsTotal);
    m.levelsInData = static_cast<int>(run.levelsInData);
    for (const auto& p : run.profiles)
        m.profiles.push_back({p.name, p.label});
    m.maxLevels = static_cast<int>(run.maxLevels);
    return m;
}

ResultsWriter::~ResultsWriter() {
    Discard();
}

// Drops whatever has not been renamed into place. Descriptors and temporary names are reset as
// they are released, so it can be called again at any point, and the target files are not touched.
// `_error` is kept, so later calls can still report it.
void ResultsWriter::Discard() {
    for (NewFile& f : _files) {
        if (f.fd >= 0) {
            ::close(f.fd);
            f.fd = -1;
        }
        if (!f.temp.empty()) {
            ::unlink(f.temp.c_str());
            f.temp.clear();
        }
    }
    _open = false;
}

// A name of its own beside the file, made here and never through a link someone left there.
bool ResultsWriter::OpenNew(NewFile& f, const std::string& name, std::string& error) {
    // Shared by the writers of this process; together with the process id it keeps their names
    // apart, as in ".attempts.csv.new-4711-0". The file sits in the target's own folder because a
    // rename cannot cross file systems.
    static std::atomic<unsigned> counter{0};
    f.target = _folder / name;
    f.pending.clear();
    // Only a name that is already taken leads to another try, for instance one left by an earlier
    // process with the same id; any other error ends the loop at once.
    for (int tries = 0; f.fd < 0 && tries < 100; ++tries) {
        const std::filesystem::path temp =
            _folder / fmt::format(".{}.new-{}-{}", name, static_cast<long>(::getpid()), counter++);
        f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (f.fd >= 0)
            f.temp = temp;
        else if (errno != EEXIST)
            break;
    }
    if (f.fd < 0) {
        error = fmt::format("{}: cannot be written: {}{}", f.target.string(), Errno(errno), kKept);
        return false;
    }
    return true;
}

bool ResultsWriter::Open(const std::filesystem::path& folder, std::string& error) {
    // A writer can be opened again: an earlier write that was not committed is dropped, and its
    // error is forgotten.
    Discard();
    _error.clear();
    _folder = folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        error = fmt::format("{}: cannot be made: {}", folder.string(),
                            ec ? ec.message() : std::string("not a folder"));
        return false;
    }
    // This order fixes the slots of `_files` that the Add functions rely on: attempts in 0 and 1,
    // careers in 2 and 3, with the CSV at the even index. Slot 4 stays unused until Commit.
    const Table* tables[] = {&AttemptsTable(), &AttemptsTable(), &CareersTable(), &CareersTable()};
    for (int i = 0; i < 4; ++i) {
        NewFile& f = _files[i];
        if (!OpenNew(f, std::string(tables[i]->stem) + (i % 2 == 0 ? ".csv" : ".jsonl"), error)) {
            Discard();
            return false;
        }
        // The JSON lines have no header; the CSV's goes to the disk now, as the test that it can.
        if (i % 2 == 0 && (!Append(f, std::string(tables[i]->header) + "\n") || !Flush(f))) {
            error = _error;
            Discard();
            return false;
        }
        // Some errors of the disk show up only on a sync, not on the write itself.
        if (::fsync(f.fd) != 0) {
            error = fmt::format("{}: cannot be written: {}{}", f.target.string(), Errno(errno), kKept);
            Discard();
            return false;
        }
    }
    _open = true;
    return true;
}

// True may mean only that the text is buffered. With rows of 100 bytes, the 656th is the first to
// reach 65,536 bytes and cause a write, so a full disk may be reported many rows after it filled
// up.
bool ResultsWriter::Append(NewFile& file, std::string_view text) {
    file.pending += text;
    return file.pending.size() < kFlushBytes || Flush(file);
}

bool ResultsWriter::Flush(NewFile& file) {
    std::size_t at = 0;
    // A write may take only part of the buffer, so `at` moves on by what was taken, and a call
    // interrupted by a signal is repeated.
    while (at < file.pending.size()) {
        const ssize_t wrote = ::write(file.fd, file.pending.data() + at, file.pending.size() - at);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk. The buffer
        // is kept on failure although part of it may be in the file; `_error` stops the Add
        // functions and Commit from sending it again.
        if (wrote <= 0) {
            _error = fmt::format("{}: cannot be written: {}{}", file.target.string(),
                                 Errno(wrote < 0 ? errno : ENOSPC), kKept);
            return false;
        }
        at += static_cast<std::size_t>(wrote);
    }
    file.pending.clear();
    return true;
}

bool ResultsWriter::AddAttempt(const AttemptRecord& row, std::string& error) {
    if (!_open || !_error.empty()) {
        error = _error.empty() ? std::string("the results folder is not open") : _error;
        return false;
    }
    std::string csv, jsonl;
    RowText(AttemptsTable(), ToCells(row), csv, jsonl);
    // If the first append works and the second fails, the two attempts files no longer match; that
    // pair is never put in place, because Commit refuses once `_error` is set.
    if (!Append(_files[0], csv) || !Append(_files[1], jsonl)) {
        error = _error;
        return false;
    }
    return true;
}

bool ResultsWriter::AddCareer(const CareerRecord& row, std::string& error) {
    if (!_open || !_error.empty()) {
        error = _error.empty() ? std::string("the results folder is not open") : _error;
        return false;
    }
    std::string csv, jsonl;
    RowText(CareersTable(), ToCells(row), csv, jsonl);
    // Careers are buffered apart from attempts, so the files on the disk may be at different
    // points of the run until Commit flushes them.
    if (!Append(_files[2], csv) || !Append(_files[3], jsonl)) {
        error = _error;
        return false;
    }
    return true;
}

bool ResultsWriter::Commit(const Meta& meta, std::string& error) {
    // Refusing here leaves the temporary files where they are; the destructor or the next Open
    // removes them.
    if (!_open || !_error.empty()) {
        error = _error.empty() ? std::string("the results folder is not open") : _error;
        return false;
    }
    // OpenNew puts its message in `error`, while Append puts it in `_error`. The test below tells
    // them apart by whether `error` is still empty, so the caller should pass it in empty.
    if (!OpenNew(_files[4], "meta.json", error) || !Append(_files[4], MetaJson(meta))) {
        if (error.empty())
            error = _error;
        Discard();
        return false;
    }
    // All five files go through this loop before the first rename, so a fault in it leaves the old
    // results whole.
    for (NewFile& f : _files) {
        if (!Flush(f)) {
            error = _error;
            Discard();
            return false;
        }
        // The descriptor is taken out of the entry before it is closed; otherwise Discard would
        // close the same number a second time after a failure.
        const int fd = f.fd;
        f.fd = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            error = fmt::format("{}: cannot be written: {}{}", f.target.string(), Errno(errno), kKept);
            Discard();
            return false;
        }
    }
    // Everything is on the disk; each rename puts one whole file in place of the old one.
    bool first = true;
    // The files are renamed one at a time, with meta.json last. If the third rename fails, two
    // tables are new and the rest are old, which is why the message changes after the first
    // success.
    for (NewFile& f : _files) {
        if (::rename(f.temp.c_str(), f.target.c_str()) != 0) {
            error = fmt::format("{}: cannot be put in place: {}{}", f.target.string(), Errno(errno),
                                first ? kKept : "; the folder holds new and old files, run again");
            Discard();
            return false;
        }
        // The temporary name no longer exists after the rename; clearing it leaves Discard nothing
        // to remove for this file.
        f.temp.clear();
        first = false;
    }
    _open = false;
    // By now the new files are in place, so a failure here is reported without the promise that
    // the old ones were kept, and there is nothing left to discard.
    if (!SyncFolder(_folder)) {
        error = fmt::format("{}: cannot be synced to the disk: {}", _folder.string(), Errno(errno));
        return false;
    }
    return true;
}

}  // namespace Sim
