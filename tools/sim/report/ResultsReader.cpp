#include "tools/sim/report/ResultsReader.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/core/compat/FromChars.hpp"

namespace Sim {
namespace {

// A fault found while reading; carries the message that ReadResults hands back.
struct ReadFault {
    std::string message;
};

[[noreturn]] void Fail(const std::string& file, long line, const std::string& what) {
    if (line > 0) {
        throw ReadFault{file + ":" + std::to_string(line) + ": " + what};
    }
    throw ReadFault{file + ": " + what};
}

// Quotes a field for a message, cut short so a runaway line does not flood it.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    out += text.substr(0, kShown);
    if (text.size() > kShown) {
        out += "...";
    }
    out += "\"";
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

bool IsName(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Reads a CSV file line by line, checking its header and the number of fields of every row.
class CsvFile {
public:
    CsvFile(const std::filesystem::path& path, std::string name, std::string_view header)
        : _name(std::move(name)), _stream(path, std::ios::binary) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            Fail(_name, 0, std::filesystem::exists(path, ec) ? "not a regular file" : "missing");
        }
        if (!_stream) {
            Fail(_name, 0, "cannot be opened");
        }
        std::string_view first;
        if (!Next(first)) {
            Fail(_name, 1, "empty; expected the header line");
        }
        if (first != header) {
            Fail(_name, 1, "the header is " + Quoted(first) + "; expected " + std::string(header));
        }
        _columns = SplitFields(header).size();
        for (const auto column : SplitFields(header)) {
            _headerNames.emplace_back(column);
        }
    }

    // The fields of the next row; false at the end of the file.
    bool NextRow(std::vector<std::string_view>& fields) {
        std::string_view line;
        if (!Next(line)) {
            return false;
        }
        if (line.empty()) {
            Fail(_name, _line, "empty line");
        }
        fields = SplitFields(line);
        if (fields.size() != _columns) {
            Fail(_name, _line,
                 std::to_string(fields.size()) + " fields; expected " + std::to_string(_columns));
        }
        return true;
    }

    std::int64_t Integer(const std::vector<std::string_view>& fields, std::size_t column,
                         std::int64_t min = std::numeric_limits<std::int64_t>::min()) const {
        const std::string_view text = fields[column];
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            Fail(_name, _line, _headerNames[column] + " is " + Quoted(text) + "; expected an integer");
        }
        if (value < min) {
            Fail(_name, _line,
                 _headerNames[column] + " is " + std::string(text) + "; expected " + std::to_string(min) +
                     " or more");
        }
        return value;
    }

    // A career's seed takes all 64 bits.
    std::uint64_t Unsigned(const std::vector<std::string_view>& fields, std::size_t column) const {
        const std::string_view text = fields[column];
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            Fail(_name, _line, _headerNames[column] + " is " + Quoted(text) + "; expected a whole number of 0 or more");
        }
        return value;
    }

    double Real(const std::vector<std::string_view>& fields, std::size_t column, double min) const {
        const std::string_view text = fields[column];
        double value = 0;
        const auto [end, ec] = Engine::Compat::FromChars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
            Fail(_name, _line, _headerNames[column] + " is " + Quoted(text) + "; expected a number");
        }
        if (value < min) {
            Fail(
                _name, _line,
                _headerNames[column] + " is " + std::string(text) + "; expected " + Format(min) + " or more");
        }
        return value;
    }

    [[noreturn]] void FailHere(const std::string& what) const { Fail(_name, _line, what); }

private:
    static std::string Format(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    bool Next(std::string_view& line) {
        if (!std::getline(_stream, _buffer)) {
            if (_stream.bad()) {
                Fail(_name, _line + 1, "read failed");
            }
            return false;
        }
        ++_line;
        // A file saved again by a spreadsheet may end its lines with \r\n.
        if (!_buffer.empty() && _buffer.back() == '\r') {
            _buffer.pop_back();
        }
        line = _buffer;
        return true;
    }

    std::string _name;
    std::ifstream _stream;
    std::string _buffer;
    long _line = 0;
    std::size_t _columns = 0;
    std::vector<std::string> _headerNames;
};

int ProfileIndex(const RunMeta& meta, const CsvFile& file, std::string_view name) {
    for (std::size_t i = 0; i < meta.profiles.size(); ++i) {
        if (meta.profiles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    file.FailHere("profile " + Quoted(name) + " is not among the profiles of meta.json");
}

// The line of a byte offset in a text, for JSON parse errors.
long LineOf(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    long line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
        }
    }
    return line;
}

RunMeta ReadMeta(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Fail(name, 0, std::filesystem::exists(path, ec) ? "not a regular file" : "missing");
    }
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    if (!stream && !stream.eof()) {
        Fail(name, 0, "cannot be read");
    }
    const std::string text = buffer.str();
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's message starts "[json.exception.parse_error.101] parse error at line 1, column 2: ".
        const auto colon = what.find(": ");
        const auto at = what.find("parse error");
        if (colon != std::string::npos && at != std::string::npos && at < colon) {
            what = what.substr(colon + 2);
        }
        Fail(name, LineOf(text, e.byte > 0 ? e.byte - 1 : 0), "not valid JSON: " + what);
    }
    if (!json.is_object()) {
        Fail(name, 1, "expected a JSON object");
    }
    const auto field = [&](const char* key) -> const nlohmann::json& {
        const auto it = json.find(key);
        if (it == json.end()) {
            Fail(name, 0, std::string("field \"") + key + "\" is missing");
        }
        return *it;
    };
    const auto integer = [&](const char* key, std::int64_t min) {
        const nlohmann::json& value = field(key);
        if (!value.is_number_integer()) {
            Fail(name, 0, std::string("field \"") + key + "\" is " + value.dump() + "; expected an integer");
        }
        const std::int64_t result = value.get<std::int64_t>();
        if (result < min || (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)) {
            Fail(name, 0,
                 std::string("field \"") + key + "\" is " + value.dump() + "; expected " +
                     std::to_string(min) + " or more");
        }
        return result;
    };
    const auto string = [&](const nlohmann::json& value, const std::string& key) {
        if (!value.is_string()) {
            Fail(name, 0, "field \"" + key + "\" is " + value.dump() + "; expected a string");
        }
        return value.get<std::string>();
    };

    RunMeta meta;
    meta.tool = json.contains("tool") ? string(json["tool"], "tool") : "";
    meta.seed = json.contains("seed") ? integer("seed", INT64_MIN) : 0;
    meta.shard = json.contains("shard") ? string(json["shard"], "shard") : "";
    meta.data = json.contains("data") ? string(json["data"], "data") : "";
    meta.careersPerProfile = integer("careersPerProfile", 0);
    meta.skinPrice = integer("skinPrice", 1);
    meta.skinsTotal = integer("skinsTotal", 0);
    meta.levelsInData = integer("levelsInData", 0);
    meta.maxLevels = integer("maxLevels", 0);
    const nlohmann::json& profiles = field("profiles");
    if (!profiles.is_array() || profiles.empty()) {
        Fail(name, 0,
             "field \"profiles\" is " + profiles.dump() + "; expected a list of one profile or more");
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const std::string where = "profiles[" + std::to_string(i) + "]";
        const nlohmann::json& entry = profiles[i];
        if (!entry.is_object() || !entry.contains("name")) {
            Fail(name, 0, where + " is " + entry.dump() + "; expected {\"name\": ..., \"label\": ...}");
        }
        ProfileInfo profile;
        profile.name = string(entry["name"], where + ".name");
        profile.label = entry.contains("label") ? string(entry["label"], where + ".label") : profile.name;
        if (!IsName(profile.name)) {
            Fail(name, 0,
                 where + ".name is " + Quoted(profile.name) + "; expected letters, digits, _ and - only");
        }
        if (!seen.insert(profile.name).second) {
            Fail(name, 0, where + ".name " + Quoted(profile.name) + " comes twice");
        }
        meta.profiles.push_back(std::move(profile));
    }
    return meta;
}

std::vector<AttemptRow> ReadAttempts(const std::filesystem::path& path, const RunMeta& meta) {
    CsvFile file(path, path.string(), kAttemptsHeader);
    std::vector<AttemptRow> rows;
    std::vector<std::string_view> f;
    while (file.NextRow(f)) {
        AttemptRow row;
        row.profile = ProfileIndex(meta, file, f[0]);
        row.career = file.Integer(f, 1, 0);
        row.level = file.Integer(f, 2, 1);
        row.attempt = file.Integer(f, 3, 1);
        if (f[4] == "win") {
            row.won = true;
        } else if (f[4] != "defeat") {
            file.FailHere("result is " + Quoted(f[4]) + "; expected win or defeat");
        }
        row.defeatSector = file.Integer(f, 5, -1);
        row.sectorCount = file.Integer(f, 6, 0);
        if (row.won && row.defeatSector != -1) {
            file.FailHere("defeat_sector is " + std::to_string(row.defeatSector) + " on a win; expected -1");
        }
        if (!row.won && (row.defeatSector < 0 || row.defeatSector >= row.sectorCount)) {
            file.FailHere("defeat_sector is " + std::to_string(row.defeatSector) +
                          " on a defeat; expected 0 to " + std::to_string(row.sectorCount - 1) +
                          " (sector_count " + std::to_string(row.sectorCount) + ")");
        }
        row.hairsShaved = file.Integer(f, 7, 0);
        row.hairsMissed = file.Integer(f, 8, 0);
        row.gateMultiplier = file.Integer(f, 9, 0);
        row.raceBonus = file.Real(f, 10, 0);
        row.coinsEarned = file.Integer(f, 11, 0);
        row.coinsTotal = file.Integer(f, 12, 0);
        row.skinsOwned = file.Integer(f, 13, 0);
        row.adsSeen = file.Integer(f, 14, 0);
        row.seconds = file.Real(f, 15, 0);
        row.careerSeconds = file.Real(f, 16, 0);
        rows.push_back(row);
    }
    return rows;
}

std::vector<CareerRow> ReadCareers(const std::filesystem::path& path, const RunMeta& meta) {
    CsvFile file(path, path.string(), kCareersHeader);
    std::vector<CareerRow> rows;
    std::vector<std::string_view> f;
    while (file.NextRow(f)) {
        CareerRow row;
        row.profile = ProfileIndex(meta, file, f[0]);
        row.career = file.Integer(f, 1, 0);
        row.seed = file.Unsigned(f, 2);
        row.levelsWon = file.Integer(f, 3, 0);
        row.attempts = file.Integer(f, 4, 0);
        row.coinsEnd = file.Integer(f, 5, 0);
        row.skinsOwned = file.Integer(f, 6, 0);
        row.allSkinsLevel = file.Integer(f, 7, -1);
        row.allSkinsSeconds = file.Real(f, 8, -1);
        if ((row.allSkinsLevel < 0) != (row.allSkinsSeconds < 0)) {
            file.FailHere(
                "all_skins_level and all_skins_seconds disagree; both are -1 when the skins were "
                "never all owned");
        }
        if (row.allSkinsLevel == 0) {
            file.FailHere("all_skins_level is 0; expected a level from 1, or -1 for never");
        }
        row.adsSeen = file.Integer(f, 9, 0);
        row.seconds = file.Real(f, 10, 0);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::optional<Results> ReadResults(const std::filesystem::path& folder, std::string* error) {
    try {
        Results results;
        results.meta = ReadMeta(folder / "meta.json");
        results.attempts = ReadAttempts(folder / "attempts.csv", results.meta);
        results.careers = ReadCareers(folder / "careers.csv", results.meta);
        return results;
    } catch (const ReadFault& fault) {
        if (error != nullptr) {
            *error = fault.message;
        }
    }
    return std::nullopt;
}

}  // namespace Sim
