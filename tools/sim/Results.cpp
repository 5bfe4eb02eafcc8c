/*
 * Converts run records to text and back: a run's meta.json, and tables stored both as CSV and as
 * JSON lines. ToCells turns a record into cells in header order, WriteTable writes those cells to
 * both files, and ReadTable gets the cells back from the CSV. Cells stay text throughout, so a
 * table that is read and written again keeps its numbers exactly as they were printed. Failures
 * come back as an empty optional or false with `error` filled in.
 */
#include "tools/sim/Results.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileUtil.hpp"

namespace Sim {

namespace {

// Keeps empty cells: "a,,b" gives three, and an empty line gives one empty cell. Quotes have no
// special meaning, so a cell cannot contain a comma.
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

}  // namespace

// 1234.5678 becomes "1234.57", and 1234567 becomes "1.23457e+06"; digits past the sixth are lost
// in the files.
std::string Real(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// The order must match kAttemptsHeader, because WriteTable pairs cells with column names by
// position alone.
Cells ToCells(const AttemptRecord& r) {
    return {{r.profile, I(r.career), I(r.level), I(r.attempt), r.won ? "win" : "defeat", I(r.defeatSector),
             I(r.sectorCount), I(r.hairsShaved), I(r.hairsMissed), I(r.gateMultiplier), Real(r.raceBonus),
             I(r.coinsEarned), I(r.coinsTotal), I(r.skinsOwned), I(r.adsSeen), Real(r.seconds),
             Real(r.careerSeconds)}};
}

// The order must match kCareersHeader. The seed bypasses I(), whose signed parameter would print
// values of 2^63 and above as negative.
Cells ToCells(const CareerRecord& r) {
    return {{r.profile, I(r.career), std::to_string(r.seed), I(r.levelsWon), I(r.attempts), I(r.coinsEnd),
             I(r.skinsOwned), I(r.allSkinsLevel), Real(r.allSkinsSeconds), I(r.adsSeen), Real(r.seconds)}};
}

// ordered_json keeps the keys in the order they are set here; the plain json type would sort them
// by name. A key added here must also be read in ParseMeta if Merge is to carry it over.
std::string MetaJson(const Meta& m) {
    nlohmann::ordered_json j;
    j["tool"] = "trimline-sim";
    j["seed"] = m.seed;
    j["careersPerProfile"] = m.careersPerProfile;
    j["shard"] = m.shard;
    j["data"] = m.data;
    j["skinPrice"] = m.skinPrice;
    j["skinsTotal"] = m.skinsTotal;
    j["levelsInData"] = m.levelsInData;
    j["profiles"] = nlohmann::ordered_json::array();
    for (const auto& p : m.profiles)
        j["profiles"].push_back({{"name", p.name}, {"label", p.label}});
    j["maxLevels"] = m.maxLevels;
    return j.dump(2) + "\n";
}

std::optional<Meta> ParseMeta(const std::string& text, const std::string& file, std::string& error) {
    // A syntax error, a missing key (`at` throws) and a value of the wrong type all arrive at the
    // one catch below, so no field needs its own check.
    try {
        const auto j = nlohmann::json::parse(text);
        if (j.value("tool", "") != "trimline-sim")
            throw std::runtime_error("\"tool\" is not \"trimline-sim\"");
        Meta m;
        m.seed = j.at("seed").get<std::uint64_t>();
        m.careersPerProfile = j.at("careersPerProfile").get<int>();
        m.shard = j.at("shard").get<std::string>();
        m.data = j.at("data").get<std::string>();
        m.skinPrice = j.at("skinPrice").get<int>();
        m.skinsTotal = j.at("skinsTotal").get<int>();
        m.levelsInData = j.at("levelsInData").get<int>();
        for (const auto& p : j.at("profiles"))
            m.profiles.push_back({p.at("name").get<std::string>(), p.at("label").get<std::string>()});
        m.maxLevels = j.at("maxLevels").get<int>();
        return m;
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", file, e.what());
        return std::nullopt;
    }
}

// The header must equal `expectedHeader` exactly, column order included, since later code finds
// cells by index.
std::optional<Table> ReadTable(const std::filesystem::path& file, const char* expectedHeader,
                               std::string& error) {
    std::string why;
    auto text = Engine::ReadFile(file, &why, std::size_t{1} << 32);
    if (!text) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return std::nullopt;
    }
    Table t;
    std::istringstream in(*text);
    std::string line;
    // Counts lines from 1 for the error texts, and stays 0 only when the file has no line at all.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line != expectedHeader) {
                error = fmt::format("{}:1: the header is not \"{}\"", file.string(), expectedHeader);
                return std::nullopt;
            }
            t.header = Split(line);
            continue;
        }
        Cells c{Split(line)};
        // A blank line also fails here: it splits into one cell, while both headers in use have
        // more.
        if (c.text.size() != t.header.size()) {
            error = fmt::format("{}:{}: {} cells where the header has {}", file.string(), number,
                                c.text.size(), t.header.size());
            return std::nullopt;
        }
        t.rows.push_back(std::move(c));
    }
    if (number == 0) {
        error = fmt::format("{}: empty; it should start with the header", file.string());
        return std::nullopt;
    }
    return t;
}

// Builds both texts in full before writing either. The CSV goes first, so if the second write
// fails the new CSV is already in place. No row may have more cells than the header has names.
bool WriteTable(const std::filesystem::path& folder, const std::string& stem, const char* header,
                const std::vector<Cells>& rows, const std::vector<std::string>& words, std::string& error) {
    const std::vector<std::string> names = Split(header);
    std::vector<bool> isWord(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i)
        for (const auto& w : words)
            isWord[i] = isWord[i] || names[i] == w;
    // Cells are copied in without escaping, which relies on words being free of commas, quotes and
    // line breaks, as the names ParseProfiles accepts are.
    std::string csv = std::string(header) + "\n";
    std::string jsonl;
    for (const Cells& row : rows) {
        for (std::size_t i = 0; i < row.text.size(); ++i) {
            if (i)
                csv += ',';
            csv += row.text[i];
            jsonl += i ? ",\"" : "{\"";
            jsonl += names[i];
            jsonl += "\":";
            if (isWord[i]) {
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
    std::string why;
    // The pairs hold pointers so that the two texts, which may be large, are not copied into the
    // list.
    for (const auto& [name, text] : {std::pair{stem + ".csv", &csv}, std::pair{stem + ".jsonl", &jsonl}}) {
        if (!Engine::WriteFileAtomically(folder / name, *text, &why)) {
            error = fmt::format("{}: cannot be written: {}", (folder / name).string(), why);
            return false;
        }
    }
    return true;
}

}  // namespace Sim
