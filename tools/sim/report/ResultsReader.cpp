/*
 * Turns a results folder into typed rows, refusing the whole input at the first fault with a
 * ResultsFault that names the file and, where known, the line. meta.json is read first, because
 * its profiles, shard, career count and level limit decide what the rows of both CSV files may
 * hold. Each reader then pulls one line at a time through CsvFile and InputFile, converts the
 * fields by position and checks the row against the ones before it. ReadResults gathers everything
 * in memory and turns a ResultsFault into an error text; the readers can also be used directly,
 * row by row, and then the exception reaches the caller.
 */
#include "tools/sim/report/ResultsReader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/core/compat/FromChars.hpp"
#include "tools/sim/report/JsonText.hpp"

namespace Sim {
namespace {

// The most meta.json may hold: a run of kMaxProfiles profiles takes a few kilobytes.
constexpr std::size_t kMaxMetaBytes = std::size_t{1} << 20;
// The longest row a results file may have; ours stay under 300 bytes.
constexpr std::size_t kMaxLineBytes = 4096;
// The longest text fields of meta.json.
constexpr std::size_t kMaxNameBytes = 40;
constexpr std::size_t kMaxPathBytes = 4096;

// A line of 0 means the fault belongs to the file as a whole, so the message is "file: what"
// instead of "file:12: what". It never returns, which lets callers go on as if the check had
// passed.
[[noreturn]] void Fail(const std::string& file, long line, const std::string& what) {
    if (line > 0) {
        throw ResultsFault(file + ":" + std::to_string(line) + ": " + what);
    }
    throw ResultsFault(file + ": " + what);
}

// Quotes a field for a message, cut short so a runaway line does not flood it.
std::string Quoted(std::string_view text) {
    return ShortText(text, 40);
}

// The fields are views into `line` and die with it or with its next change. There is no quoting:
// each comma separates, so "a,,b" gives three fields with an empty one in the middle, "a," gives
// two, and an empty line gives one empty field.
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

// The ranges are spelled out so that the locale plays no part. A name that passes holds no comma,
// so it can stand as a single field of a CSV row.
bool IsName(std::string_view text) {
    if (text.empty() || text.size() > kMaxNameBytes) {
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

// A regular file opened for reading without waiting: a FIFO or a device put in a results folder is
// refused, never read (opening a FIFO would wait for a writer for ever).
class InputFile {
public:
    // The path is checked before it is opened, so that the common faults get a plain message, and
    // the open file is checked again afterwards.
    InputFile(const std::filesystem::path& path, const std::string& name)
        : _name(name), _buffer(std::make_unique<char[]>(kBufferBytes)) {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (!std::filesystem::exists(status)) {
            Fail(_name, 0, "missing");
        }
        if (!std::filesystem::is_regular_file(status)) {
            Fail(_name, 0, "not a regular file");
        }
        // O_NONBLOCK makes the open return at once even if the path has become a FIFO since the
        // check above, and O_NOCTTY keeps a terminal from becoming the controlling one.
        _fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (_fd < 0) {
            Fail(_name, 0, std::string("cannot be opened: ") + std::strerror(errno));
        }
        // This asks about the descriptor and not the path, so it judges the very file that was
        // opened, even if the path was replaced in between. Once the file is known to be regular,
        // non-blocking mode is switched off again.
        struct stat st {};
        if (::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            Fail(_name, 0, "not a regular file");
        }
        ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~InputFile() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The next line without its end (\n, or the \r\n of a spreadsheet); false at the end of the file.
    // A line longer than `max` bytes is refused as line `number`.
    bool ReadLine(std::string& line, std::size_t max, long number) {
        line.clear();
        while (true) {
            // At the end of the file, text gathered so far is a last line without a newline and is
            // still returned; only when nothing was gathered does the method report the end.
            if (_at == _end && !Fill(number)) {
                if (line.empty()) {
                    return false;
                }
                break;
            }
            // Takes the bytes up to the newline, or all that is buffered when there is none; in
            // that case the loop refills the buffer and goes on with the same line.
            const char* begin = _buffer.get() + _at;
            const void* found = std::memchr(begin, '\n', _end - _at);
            const std::size_t take =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - begin) : _end - _at;
            // Checked before appending, so a file without newlines never makes `line` grow past
            // `max`. A closing \r counts towards the limit, as it is removed only later.
            if (line.size() + take > max) {
                Fail(_name, number, "longer than " + std::to_string(max) + " bytes");
            }
            line.append(begin, take);
            _at += take;
            if (found) {
                // Steps over the newline itself, which is not part of the line; otherwise the next
                // call would find it again and return an empty line.
                ++_at;
                break;
            }
        }
        // Only one \r is removed. A line holding nothing else becomes empty but still counts as a
        // line, so the result is true.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    }

    // The whole rest of the file, refused past `max` bytes.
    std::string ReadAll(std::size_t max) {
        std::string text;
        // Fill starts the buffer anew, so this is for a file from which no line has been read:
        // bytes still waiting in the buffer would be lost.
        while (Fill(0)) {
            // The size is tested before each append, so at most `max` bytes are ever kept. The
            // message shifts bytes to KiB: a limit of 1048576 reads as 1024 KiB.
            if (text.size() + (_end - _at) > max) {
                Fail(_name, 0, "larger than " + std::to_string(max >> 10) + " KiB");
            }
            text.append(_buffer.get() + _at, _end - _at);
            _at = _end;
        }
        return text;
    }

private:
    // Replaces the buffer's content, so it may be called only when every byte in it has been used.
    // False means the end of the file; a read broken off by a signal is tried again, and other
    // errors throw. `number` serves the message only.
    bool Fill(long number) {
        _at = _end = 0;
        while (true) {
            const ssize_t got = ::read(_fd, _buffer.get(), kBufferBytes);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                Fail(_name, number, std::string("read failed: ") + std::strerror(errno));
            }
            _end = static_cast<std::size_t>(got);
            return got > 0;
        }
    }

    static constexpr std::size_t kBufferBytes = 65536;

    std::string _name;
    int _fd = -1;
    std::unique_ptr<char[]> _buffer;
    // The bytes from _at up to, but not including, _end are read but not yet handed out; equal
    // values mean the buffer is used up.
    std::size_t _at = 0;
    std::size_t _end = 0;
};

// A CSV file line by line, checking its header and the number of fields of every row.
class CsvFile {
public:
    // The header must match byte for byte, order included. That is what lets the readers address
    // columns by fixed numbers, and the names split from it serve the messages and the field
    // count.
    CsvFile(const std::filesystem::path& path, std::string name, std::string_view header)
        : _name(std::move(name)), _file(path, _name) {
        if (!_file.ReadLine(_buffer, kMaxLineBytes, 1)) {
            Fail(_name, 1, "empty; expected the header line");
        }
        _line = 1;
        if (_buffer != header) {
            Fail(_name, 1, "the header is " + Quoted(_buffer) + "; expected " + std::string(header));
        }
        for (const auto column : SplitFields(header)) {
            _headerNames.emplace_back(column);
        }
    }

    // The fields of the next row; false at the end of the file.
    bool NextRow(std::vector<std::string_view>& fields) {
        // The line being read is one past the last one counted, and a fault inside ReadLine must
        // name that one. _line moves on only after the read succeeds, so at the end of the file it
        // still names the last row.
        if (!_file.ReadLine(_buffer, kMaxLineBytes, _line + 1)) {
            return false;
        }
        ++_line;
        if (_buffer.empty()) {
            Fail(_name, _line, "empty line");
        }
        // The views point into _buffer, which the next call overwrites. Whatever must outlast the
        // row has to be converted or copied before then.
        fields = SplitFields(_buffer);
        if (fields.size() != _headerNames.size()) {
            Fail(_name, _line,
                 std::to_string(fields.size()) + " fields; expected " + std::to_string(_headerNames.size()));
        }
        return true;
    }

    // The whole field must be a decimal number: "12x" stops at the x and is refused, as are an
    // empty field, a leading space and a leading +. Both `min` and `max` are allowed values.
    // `fields` must come from the latest NextRow, since a fault is reported at the current line.
    std::int64_t Integer(const std::vector<std::string_view>& fields, std::size_t column, std::int64_t min,
                         std::int64_t max) const {
        const std::string_view text = fields[column];
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A number too large for 64 bits is still written as an integer, so it passes this test
        // and is reported below as out of range rather than as not an integer.
        if (text.empty() || end != text.data() + text.size() ||
            (ec != std::errc() && ec != std::errc::result_out_of_range)) {
            FailHere(_headerNames[column] + " is " + Quoted(text) + "; expected an integer");
        }
        if (ec == std::errc::result_out_of_range || value > max) {
            FailHere(_headerNames[column] + " is " + Quoted(text) + "; expected at most " +
                     std::to_string(max));
        }
        if (value < min) {
            FailHere(_headerNames[column] + " is " + std::string(text) + "; expected " + std::to_string(min) +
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
            FailHere(_headerNames[column] + " is " + Quoted(text) + "; expected a whole number from 0 to " +
                     std::to_string(UINT64_MAX));
        }
        return value;
    }

    // Works like Integer, with the upper limit fixed at kMaxReal. The isfinite test has to come
    // before the comparisons, because a NaN compares false with everything and would slip through
    // both limits.
    double Real(const std::vector<std::string_view>& fields, std::size_t column, double min) const {
        const std::string_view text = fields[column];
        double value = 0;
        const auto [end, ec] = Engine::Compat::FromChars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
            FailHere(_headerNames[column] + " is " + Quoted(text) + "; expected a number");
        }
        if (value < min) {
            FailHere(_headerNames[column] + " is " + std::string(text) + "; expected " + Format(min) +
                     " or more");
        }
        if (value > kMaxReal) {
            FailHere(_headerNames[column] + " is " + std::string(text) + "; expected at most " +
                     Format(kMaxReal));
        }
        return value;
    }

    [[noreturn]] void FailHere(const std::string& what) const { Fail(_name, _line, what); }

private:
    // A stream prints a limit of 0 as "0", where std::to_string would give "0.000000".
    static std::string Format(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    // Declared before _file on purpose: members are initialised in this order, and _file is built
    // from _name.
    std::string _name;
    InputFile _file;
    std::string _buffer;
    long _line = 0;
    std::vector<std::string> _headerNames;
};

// Returns the position in meta.profiles, which the rows carry instead of the name. Names are
// unique in a RunMeta that ParseRunMeta returned, so the first match is the only one. An unknown
// name throws, so no index is ever made up.
int ProfileIndex(const RunMeta& meta, const CsvFile& file, std::string_view name) {
    for (std::size_t i = 0; i < meta.profiles.size(); ++i) {
        if (meta.profiles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    file.FailHere("profile " + Quoted(name) + " is not among the profiles of meta.json");
}

// The order of the rows and the careers of this part of the run: what a row's profile and career may
// be given the rows before it.
class CareerOrder {
public:
    // Without a shard text the default Shard stays in place. ParseShard accepts only n of 1 or
    // more, so a parsed shard never makes the remainder in Check divide by zero.
    explicit CareerOrder(const RunMeta& meta) : _meta(meta) {
        if (const auto shard = ParseShard(meta.shard)) {
            _shard = *shard;
        }
    }

    // `again`: whether the rows of one career may follow each other (attempts) or not (careers).
    void Check(const CsvFile& file, int profile, std::int64_t career, bool again) {
        if (career >= _meta.careersPerProfile) {
            file.FailHere("career is " + std::to_string(career) + "; expected less than the " +
                          std::to_string(_meta.careersPerProfile) + " careers per profile of meta.json");
        }
        // Shards count from 1 and careers from 0. Shard 2/4 holds careers 1, 5, 9 and so on: 5 % 4
        // is 1, which equals 2 - 1, while career 6 leaves 2 and is refused.
        if (career % _shard.n != _shard.k - 1) {
            file.FailHere("career " + std::to_string(career) + " is not of shard " +
                          std::to_string(_shard.k) + "/" + std::to_string(_shard.n) + " (meta.json)");
        }
        // Pairs compare by profile first, then by career. Career 0 of profile 1 may therefore
        // follow career 99 of profile 0, but career 3 may not follow career 5 of the same profile.
        const std::pair key{profile, career};
        // _seen is needed because _last starts as profile 0, career 0, which is also a valid first
        // row; without it, that row would count as a repeat when `again` is false.
        if (_seen && (key < _last || (key == _last && !again))) {
            const std::string what =
                key == _last ? " comes again"
                             : " comes after career " + std::to_string(_last.second) + " of " +
                                   Quoted(_meta.profiles[static_cast<std::size_t>(_last.first)].name);
            file.FailHere("career " + std::to_string(career) + " of " +
                          Quoted(_meta.profiles[static_cast<std::size_t>(profile)].name) + what +
                          "; the rows go by the profiles of meta.json in order, then by career");
        }
        _seen = true;
        _last = key;
    }

private:
    // Held by reference, so the RunMeta must outlive this object.
    const RunMeta& _meta;
    Shard _shard;
    bool _seen = false;
    std::pair<int, std::int64_t> _last{0, 0};
};

// Declared ahead because ParseRunMeta calls it before its definition, which follows in the second
// unnamed namespace.
RunMeta ReadMetaFields(std::string_view text, const std::string& name);

}  // namespace

// Reads "K/N": "3/8" gives k 3 and n 8. The split is at the first slash, so "1/2/3" fails because
// "2/3" is not a number. Bad text gives nullopt rather than an exception, and callers decide
// whether that is a fault.
std::optional<Shard> ParseShard(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = [](std::string_view digits, int& value) {
        // Nine digits at most keep the value within a 32-bit int, so overflow cannot occur. The
        // sign test is needed for the minus, which from_chars would accept.
        if (digits.empty() || digits.size() > 9 || digits.front() == '+' || digits.front() == '-') {
            return false;
        }
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size();
    };
    Shard s;
    if (!number(text.substr(0, slash), s.k) || !number(text.substr(slash + 1), s.n) || s.n < 1 ||
        s.n > kMaxShards || s.k < 1 || s.k > s.n) {
        return std::nullopt;
    }
    return s;
}

RunMeta ReadRunMeta(const std::filesystem::path& path) {
    const std::string name = path.string();
    InputFile file(path, name);
    return ParseRunMeta(file.ReadAll(kMaxMetaBytes), name);
}

// `name` is used only in messages, so text that did not come from a file can be parsed too.
RunMeta ParseRunMeta(std::string_view text, const std::string& name) {
    try {
        return ReadMetaFields(text, name);
    } catch (const nlohmann::json::exception& e) {
        // The field checks leave nlohmann nothing to throw on; should something slip by, it is a refusal all
        // the same.
        Fail(name, 0, std::string("cannot be read: ") + e.what());
    }
}

namespace {

// Checks each field as it is copied and throws at the first fault, so a RunMeta that is returned
// has passed every check here. tool, seed, shard, data and a profile's label may be left out; the
// other fields are required.
RunMeta ReadMetaFields(std::string_view text, const std::string& name) {
    JsonFault fault;
    JsonLines lines;
    const std::optional<nlohmann::json> parsed = ParseJsonText(text, fault, &lines);
    if (!parsed) {
        Fail(name, fault.line, (fault.field.empty() ? "" : "field \"" + fault.field + "\": ") + fault.what);
    }
    const nlohmann::json& json = *parsed;
    if (!json.is_object()) {
        Fail(name, 1, "expected a JSON object");
    }
    // A fault of a field names its line where the text has it.
    const auto fail = [&](const std::string& place, const std::string& what) {
        Fail(name, lines.Of(place), what);
    };
    // The return type is written out so that a reference into `parsed` comes back, not a copy of
    // the value. `parsed` lives until the function ends, so the reference stays valid.
    const auto field = [&](const char* key) -> const nlohmann::json& {
        const auto it = json.find(key);
        if (it == json.end()) {
            Fail(name, 0, std::string("field \"") + key + "\" is missing");
        }
        return *it;
    };
    const auto integer = [&](const char* key, std::int64_t min, std::int64_t max) {
        const nlohmann::json& value = field(key);
        if (!value.is_number_integer()) {
            fail(key, std::string("field \"") + key + "\" is " + ShortJson(value) + "; expected an integer");
        }
        // A value stored as unsigned is compared as unsigned, before any conversion.
        // 18446744073709551615 read as a signed number would become -1 and be reported as too
        // small instead of too large. `max` must not be negative, or the cast would turn it into a
        // huge limit.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                                       : value.get<std::int64_t>() > max) {
            fail(key, std::string("field \"") + key + "\" is " + ShortJson(value) + "; expected at most " +
                          std::to_string(max));
        }
        const std::int64_t result = value.get<std::int64_t>();
        if (result < min) {
            fail(key, std::string("field \"") + key + "\" is " + ShortJson(value) + "; expected " +
                          std::to_string(min) + " or more");
        }
        return result;
    };
    // `place` is both the key for the line lookup and the name shown in the message, such as
    // profiles[0].name. The limit counts bytes, not characters.
    const auto string = [&](const nlohmann::json& value, const std::string& place, std::size_t max) {
        if (!value.is_string()) {
            fail(place, "field \"" + place + "\" is " + ShortJson(value) + "; expected a string");
        }
        std::string got = value.get<std::string>();
        if (got.size() > max) {
            fail(place, "field \"" + place + "\" is " + ShortJson(value) + "; expected at most " +
                            std::to_string(max) + " bytes");
        }
        return got;
    };

    RunMeta meta;
    // The contains test must come first: `json` is const, and operator[] on a const object must
    // not be given a key that is absent.
    meta.tool = json.contains("tool") ? string(json["tool"], "tool", kMaxLabelBytes) : "";
    if (json.contains("seed")) {
        const nlohmann::json& seed = json["seed"];
        // Negative numbers and fractions are not stored as unsigned, so this one test refuses both
        // and still lets through the full 64-bit range.
        if (!seed.is_number_unsigned()) {
            fail("seed", "field \"seed\" is " + ShortJson(seed) + "; expected a whole number from 0 to " +
                             std::to_string(UINT64_MAX));
        }
        meta.seed = seed.get<std::uint64_t>();
    }
    meta.shard = json.contains("shard") ? string(json["shard"], "shard", kMaxLabelBytes) : "";
    // An empty shard is allowed and means none was given. Any other text must parse here, so
    // CareerOrder can take a failed parse to mean that there is no shard.
    if (!meta.shard.empty() && !ParseShard(meta.shard)) {
        fail("shard", "field \"shard\" is " + Quoted(meta.shard) +
                          "; expected K/N with 1 <= K <= N <= " + std::to_string(kMaxShards));
    }
    meta.data = json.contains("data") ? string(json["data"], "data", kMaxPathBytes) : "";
    meta.careersPerProfile = integer("careersPerProfile", 1, kMaxCareers);
    meta.skinPrice = integer("skinPrice", 1, kMaxCount);
    meta.skinsTotal = integer("skinsTotal", 0, kMaxCount);
    meta.levelsInData = integer("levelsInData", 0, kMaxCount);
    meta.maxLevels = integer("maxLevels", 1, kMaxLevels);
    const nlohmann::json& profiles = field("profiles");
    // The order of this list matters: a profile's position becomes the index stored in the rows,
    // and the rows must follow the same order.
    if (!profiles.is_array() || profiles.empty() || profiles.size() > kMaxProfiles) {
        fail("profiles", "field \"profiles\" is " + ShortJson(profiles) + "; expected a list of 1 to " +
                             std::to_string(kMaxProfiles) + " profiles");
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const std::string where = "profiles[" + std::to_string(i) + "]";
        const nlohmann::json& entry = profiles[i];
        if (!entry.is_object() || !entry.contains("name")) {
            fail(where, where + " is " + ShortJson(entry) + "; expected {\"name\": ..., \"label\": ...}");
        }
        ProfileInfo profile;
        profile.name = string(entry["name"], where + ".name", kMaxLabelBytes);
        // Without a label the name is shown instead. The name is copied here before its own
        // stricter check below, which does no harm since a bad name throws.
        profile.label =
            entry.contains("label") ? string(entry["label"], where + ".label", kMaxLabelBytes) : profile.name;
        if (!IsName(profile.name)) {
            fail(where + ".name", where + ".name is " + Quoted(profile.name) + "; expected 1 to " +
                                      std::to_string(kMaxNameBytes) + " letters, digits, _ and - only");
        }
        // A repeated name would make the second profile unreachable, because ProfileIndex stops at
        // the first match.
        if (!seen.insert(profile.name).second) {
            fail(where + ".name", where + ".name " + Quoted(profile.name) + " comes twice");
        }
        meta.profiles.push_back(std::move(profile));
    }
    return meta;
}

}  // namespace

// Keeps its own copy of the run's meta, so the caller's may go away while rows are still being
// read. `meta` has to stay declared before `order`, which holds a reference to it.
struct AttemptReader::State {
    State(const std::filesystem::path& path, const RunMeta& run)
        : meta(run), file(path, path.string(), kAttemptsHeader), order(meta) {}
    RunMeta meta;
    CsvFile file;
    CareerOrder order;
    std::vector<std::string_view> fields;
};

// Opens the file and checks its header at once, so a missing or foreign file throws here and not
// at the first Next.
AttemptReader::AttemptReader(const std::filesystem::path& file, const RunMeta& meta)
    : _state(std::make_unique<State>(file, meta)) {}
// Defined here, where State is a complete type, as the unique_ptr needs that to delete it.
AttemptReader::~AttemptReader() = default;

// False means the end of the file and leaves `row` as it was. A faulty row throws, possibly with
// `row` half filled, so its content must not be used after an exception.
bool AttemptReader::Next(AttemptRow& row) {
    CsvFile& file = _state->file;
    const RunMeta& meta = _state->meta;
    std::vector<std::string_view>& f = _state->fields;
    if (!file.NextRow(f)) {
        return false;
    }
    // Callers reuse one row, and `won` is only ever set to true below. Without this reset, a
    // defeat after a win would still be marked as won.
    row = AttemptRow{};
    row.profile = ProfileIndex(meta, file, f[0]);
    row.career = file.Integer(f, 1, 0, kMaxCareers);
    // Passes true because a career has one row for each try, so the same profile and career may
    // come many times in a row.
    _state->order.Check(file, row.profile, row.career, true);
    row.level = file.Integer(f, 2, 1, meta.maxLevels);
    row.attempt = file.Integer(f, 3, 1, kAttemptsPerLevel * meta.maxLevels);
    if (f[4] == "win") {
        row.won = true;
    } else if (f[4] != "defeat") {
        file.FailHere("result is " + Quoted(f[4]) + "; expected win or defeat");
    }
    row.defeatSector = file.Integer(f, 5, -1, kMaxSectors);
    row.sectorCount = file.Integer(f, 6, 0, kMaxSectors);
    if (row.won && row.defeatSector != -1) {
        file.FailHere("defeat_sector is " + std::to_string(row.defeatSector) + " on a win; expected -1");
    }
    // Sectors count from 0, so with a sector_count of 5 a defeat may name 0 to 4. A defeat with a
    // sector_count of 0 is refused whatever sector it names.
    if (!row.won && (row.defeatSector < 0 || row.defeatSector >= row.sectorCount)) {
        file.FailHere("defeat_sector is " + std::to_string(row.defeatSector) +
                      " on a defeat; expected 0 to " + std::to_string(row.sectorCount - 1) +
                      " (sector_count " + std::to_string(row.sectorCount) + ")");
    }
    row.hairsShaved = file.Integer(f, 7, 0, kMaxCount);
    row.hairsMissed = file.Integer(f, 8, 0, kMaxCount);
    row.gateMultiplier = file.Integer(f, 9, 0, kMaxCount);
    row.raceBonus = file.Real(f, 10, 0);
    row.coinsEarned = file.Integer(f, 11, 0, kMaxCount);
    row.coinsTotal = file.Integer(f, 12, 0, kMaxCount);
    row.skinsOwned = file.Integer(f, 13, 0, kMaxCount);
    row.adsSeen = file.Integer(f, 14, 0, kMaxCount);
    row.seconds = file.Real(f, 15, 0);
    row.careerSeconds = file.Real(f, 16, 0);
    row.rewardExtra = file.Integer(f, 17, 0, kMaxCount);
    // The extra reward is part of coins_earned, not on top of it, so it can equal that amount but
    // not exceed it.
    if (row.rewardExtra > row.coinsEarned) {
        file.FailHere("reward_extra is " + std::to_string(row.rewardExtra) + "; expected at most coins_earned (" +
                      std::to_string(row.coinsEarned) + ")");
    }
    return true;
}

// Built like the attempts reader's State, with the same rule that `meta` comes before `order`.
struct CareerReader::State {
    State(const std::filesystem::path& path, const RunMeta& run)
        : meta(run), file(path, path.string(), kCareersHeader), order(meta) {}
    RunMeta meta;
    CsvFile file;
    CareerOrder order;
    std::vector<std::string_view> fields;
};

CareerReader::CareerReader(const std::filesystem::path& file, const RunMeta& meta)
    : _state(std::make_unique<State>(file, meta)) {}
CareerReader::~CareerReader() = default;

// Works as AttemptReader::Next does, including what happens to `row` at the end of the file and on
// a fault.
bool CareerReader::Next(CareerRow& row) {
    CsvFile& file = _state->file;
    const RunMeta& meta = _state->meta;
    std::vector<std::string_view>& f = _state->fields;
    if (!file.NextRow(f)) {
        return false;
    }
    row = CareerRow{};
    row.profile = ProfileIndex(meta, file, f[0]);
    row.career = file.Integer(f, 1, 0, kMaxCareers);
    // Passes false: a career has a single row in this file, so a repeat is a fault.
    _state->order.Check(file, row.profile, row.career, false);
    row.seed = file.Unsigned(f, 2);
    row.levelsWon = file.Integer(f, 3, 0, meta.maxLevels);
    row.attempts = file.Integer(f, 4, 0, kAttemptsPerLevel * meta.maxLevels);
    row.coinsEnd = file.Integer(f, 5, 0, kMaxCount);
    row.skinsOwned = file.Integer(f, 6, 0, kMaxCount);
    row.allSkinsLevel = file.Integer(f, 7, -1, meta.maxLevels);
    row.allSkinsSeconds = file.Real(f, 8, -1);
    // Compares only the signs: a level of 12 with -1 seconds is refused, as is -1 with 300
    // seconds.
    if ((row.allSkinsLevel < 0) != (row.allSkinsSeconds < 0)) {
        file.FailHere(
            "all_skins_level and all_skins_seconds disagree; both are -1 when the skins were "
            "never all owned");
    }
    // The range given to Integer runs from -1 upwards and so lets 0 through, though levels start
    // at 1.
    if (row.allSkinsLevel == 0) {
        file.FailHere("all_skins_level is 0; expected a level from 1, or -1 for never");
    }
    row.adsSeen = file.Integer(f, 9, 0, kMaxCount);
    row.seconds = file.Real(f, 10, 0);
    return true;
}

// Returns either everything or nothing: a fault in the last row discards all rows read before it.
// `error` may be null and is written only on failure. Only ResultsFault is caught, so other
// exceptions, such as running out of memory, reach the caller.
std::optional<Results> ReadResults(const std::filesystem::path& folder, std::string* error) {
    try {
        Results results;
        results.meta = ReadRunMeta(folder / "meta.json");
        AttemptReader attempts(folder / "attempts.csv", results.meta);
        for (AttemptRow row; attempts.Next(row);) {
            results.attempts.push_back(row);
        }
        CareerReader careers(folder / "careers.csv", results.meta);
        for (CareerRow row; careers.Next(row);) {
            results.careers.push_back(row);
        }
        return results;
    } catch (const ResultsFault& fault) {
        if (error != nullptr) {
            *error = fault.what();
        }
    }
    return std::nullopt;
}

}  // namespace Sim
