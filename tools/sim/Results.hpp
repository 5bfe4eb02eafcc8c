#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

// One attempt at a level, as attempts.csv has it.
struct AttemptRecord {
    std::string profile;
    int career = 0;
    int level = 0;
    int attempt = 0;
    bool won = false;
    int defeatSector = -1;
    int sectorCount = 0;
    int hairsShaved = 0;
    int hairsMissed = 0;
    int gateMultiplier = 0;
    double raceBonus = 0.0;
    int coinsEarned = 0;
    int coinsTotal = 0;
    int skinsOwned = 0;
    int adsSeen = 0;
    double seconds = 0.0;
    double careerSeconds = 0.0;
    int rewardExtra = 0;  // coins of the victory's extra reward (the roulette's), claimed with an advert
};

// One career, as careers.csv has it.
struct CareerRecord {
    std::string profile;
    int career = 0;
    std::uint64_t seed = 0;
    int levelsWon = 0;
    int attempts = 0;
    int coinsEnd = 0;
    int skinsOwned = 0;
    int allSkinsLevel = -1;
    double allSkinsSeconds = -1.0;
    int adsSeen = 0;
    double seconds = 0.0;
};

// A row as its cells' text, in header order.
struct Cells {
    std::vector<std::string> text;
};
Cells ToCells(const AttemptRecord& row);
Cells ToCells(const CareerRecord& row);

// A row read back from a results folder (ResultsReader.hpp), as trimline-sim writes it.
AttemptRecord ToRecord(const AttemptRow& row, const RunMeta& meta);
CareerRecord ToRecord(const CareerRow& row, const RunMeta& meta);

// A real with up to 6 significant digits in the C locale.
std::string Real(double value);

// What meta.json says about a run.
struct Meta {
    std::uint64_t seed = 1;
    int careersPerProfile = 0;
    std::string shard = "1/1";
    std::string data;
    int skinPrice = 0;
    int skinsTotal = 0;
    int levelsInData = 0;
    struct Named {
        std::string name;
        std::string label;
    };
    std::vector<Named> profiles;
    int maxLevels = 60;
};
// The text of meta.json. A path that is not UTF-8 (the data folder's) is written with U+FFFD in place
// of its stray bytes: the file stays JSON, and the run is not lost over a name.
std::string MetaJson(const Meta& meta);
// meta.json as read back (the same fields).
Meta ToMeta(const RunMeta& meta);

// The files of a results folder as they are written: each table goes into a new file beside its
// place, row by row as careers end, and the new files take the old ones' places only once everything
// is written. A run or merge that fails leaves the folder as it was, and no table is held in memory.
class ResultsWriter {
public:
    ResultsWriter() = default;
    // Removes the new files of a write that was not committed.
    ~ResultsWriter();
    ResultsWriter(const ResultsWriter&) = delete;
    ResultsWriter& operator=(const ResultsWriter&) = delete;

    // Makes the folder and opens the new files with their headers written and synced to the disk, so
    // that a folder which cannot be written (a file in its place, a read-only or full disk) is refused
    // here, before any career is played. False with `error` set ("<file>: cannot be written: ...").
    bool Open(const std::filesystem::path& folder, std::string& error);
    // Appends rows; false (and `error` set) once a write has failed, which every later call repeats.
    bool AddAttempt(const AttemptRecord& row, std::string& error);
    bool AddCareer(const CareerRecord& row, std::string& error);
    // Writes meta.json beside the tables as a new file too, flushes and syncs them all, and only then
    // renames each over the old one.
    bool Commit(const Meta& meta, std::string& error);

private:
    struct NewFile {
        std::filesystem::path target;
        std::filesystem::path temp;
        int fd = -1;
        std::string pending;
    };
    bool OpenNew(NewFile& file, const std::string& name, std::string& error);
    bool Append(NewFile& file, std::string_view text);
    bool Flush(NewFile& file);
    void Discard();

    std::filesystem::path _folder;
    // attempts.csv, attempts.jsonl, careers.csv, careers.jsonl, and meta.json once the rows are in
    NewFile _files[5];
    bool _open = false;
    std::string _error;
};

}  // namespace Sim
