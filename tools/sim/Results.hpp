#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

inline constexpr const char* kAttemptsHeader =
    "profile,career,level,attempt,result,defeat_sector,sector_count,hairs_shaved,hairs_missed,gate_"
    "multiplier,"
    "race_bonus,coins_earned,coins_total,skins_owned,ads_seen,seconds,career_seconds";
inline constexpr const char* kCareersHeader =
    "profile,career,seed,levels_won,attempts,coins_end,skins_owned,all_skins_level,all_skins_seconds,ads_"
    "seen,seconds";

// A row as its cells' text, in header order, and which cells are words (quoted in JSON lines).
struct Cells {
    std::vector<std::string> text;
};
Cells ToCells(const AttemptRecord& row);
Cells ToCells(const CareerRecord& row);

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
std::string MetaJson(const Meta& meta);
std::optional<Meta> ParseMeta(const std::string& text, const std::string& file, std::string& error);

// A table read back from one of our CSV files: its header and its rows' cells.
struct Table {
    std::vector<std::string> header;
    std::vector<Cells> rows;
};
std::optional<Table> ReadTable(const std::filesystem::path& file, const char* expectedHeader,
                               std::string& error);

// Writes the CSV file and the JSON lines beside it (`stem`.csv, `stem`.jsonl). `words`: the columns
// that hold names, not numbers.
bool WriteTable(const std::filesystem::path& folder, const std::string& stem, const char* header,
                const std::vector<Cells>& rows, const std::vector<std::string>& words, std::string& error);

inline const std::vector<std::string> kAttemptWords{"profile", "result"};
inline const std::vector<std::string> kCareerWords{"profile"};

}  // namespace Sim
