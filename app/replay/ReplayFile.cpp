/*
 * Reads and writes a run of the game as text: one JSON object per line, with a header first, then
 * frames with level checkpoints between them, then at most one end line. ParseReplay splits the
 * text, picks a reader by the line's place and keys, and checks each checkpoint and the end
 * against the frames read so far. The readers refuse a bad value by throwing Bad, which
 * ParseReplay turns into an error string with the line number. The writers produce the same lines,
 * and ReplayText joins them in an order the parser accepts. Digest hashes bytes in sequence, and
 * DataDigest uses it to fingerprint a data folder.
 */
#include "app/replay/ReplayFile.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/FileUtil.hpp"

namespace Replay {

namespace {

using nlohmann::json;

constexpr std::uint64_t kMaxTicket = std::uint64_t{1} << 53;  // exact in a JSON number
constexpr std::size_t kMaxDataFiles = 10000;
// The error text in DataDigest spells this limit out as 256 MB, so the two must change together.
constexpr std::uintmax_t kMaxDataBytes = std::uintmax_t{256} << 20;

struct Kind {
    Engine::InputEvent::Kind kind;
    const char* name;
};
// Used in both directions: ReadFrame looks up a kind by name, EventKindName a name by kind. The
// names are part of the file format, so renaming one makes existing replays unreadable.
// ReadFrame's error message repeats the list by hand.
constexpr Kind kKinds[] = {
    {Engine::InputEvent::Kind::PointerDown, "down"}, {Engine::InputEvent::Kind::PointerMove, "move"},
    {Engine::InputEvent::Kind::PointerUp, "up"},     {Engine::InputEvent::Kind::PointerCancel, "cancel"},
    {Engine::InputEvent::Kind::Back, "back"},        {Engine::InputEvent::Kind::Quit, "quit"},
};

// What is wrong with one line, thrown inside the reader only and turned into its error.
struct Bad {
    std::string what;
};

// Deeper nesting than any line of ours has is refused before the JSON reader sees the line.
bool TooDeep(std::string_view line) {
    // Counts open brackets without building anything. Brackets inside strings don't count: for
    // "a\"[" the backslash skips the quote after it, so the string stays open and the bracket is
    // ignored. Malformed text can give a meaningless depth here, which does no harm because
    // json::parse refuses it afterwards.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The reference points into the given object and lives only as long as that object does.
const json& Field(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end())
        throw Bad{"\"" + std::string(name) + "\" is missing"};
    return *it;
}

// The limit counts bytes after JSON escapes are resolved, not characters: an escaped newline
// counts as one, a two-byte UTF-8 letter as two. Taking the string by reference lets the size be
// checked before anything is copied.
std::string Text(const json& value, const char* name, std::size_t maxBytes) {
    if (!value.is_string())
        throw Bad{"\"" + std::string(name) + "\" is not a text"};
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() > maxBytes)
        throw Bad{"\"" + std::string(name) + "\" is longer than " + std::to_string(maxBytes) + " bytes"};
    return s;
}

std::uint64_t Whole(const json& value, const char* name, std::uint64_t high) {
    // The JSON library stores non-negative integers as unsigned and negative ones as signed, so
    // the sign has to be tested before the unsigned read below, where -1 would turn into a huge
    // number. A value with a fraction or exponent, such as 1.0, is not an integer here and is
    // refused.
    if (!value.is_number_integer() || (value.is_number_integer() && !value.is_number_unsigned() &&
                                       value.get<std::int64_t>() < 0))
        throw Bad{"\"" + std::string(name) + "\" is not a whole number from 0 to " + std::to_string(high)};
    const std::uint64_t v = value.get<std::uint64_t>();
    if (v > high)
        throw Bad{"\"" + std::string(name) + "\" is not a whole number from 0 to " + std::to_string(high)};
    return v;
}

std::int64_t Signed(const json& value, const char* name, std::int64_t low, std::int64_t high) {
    const std::string range = " from " + std::to_string(low) + " to " + std::to_string(high);
    if (!value.is_number_integer())
        throw Bad{"\"" + std::string(name) + "\" is not a whole number" + range};
    // Must come before the signed read: an unsigned value above the int64 range would wrap to a
    // negative one and could land inside the range. The cast needs high to be non-negative, which
    // holds for the callers here.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        throw Bad{"\"" + std::string(name) + "\" is not a whole number" + range};
    const std::int64_t v = value.get<std::int64_t>();
    if (v < low || v > high)
        throw Bad{"\"" + std::string(name) + "\" is not a whole number" + range};
    return v;
}

// Also takes integers, which FrameLine relies on: a frame time of 1.0 is written as plain 1.
double Real(const json& value, const char* name, double low, double high) {
    if (!value.is_number())
        throw Bad{"\"" + std::string(name) + "\" is not a number"};
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < low || v > high)
        throw Bad{"\"" + std::string(name) + "\" is not a number from " + json(low).dump() + " to " +
                  json(high).dump()};
    return v;
}

std::uint64_t DigestOf(const json& value, const char* name) {
    const std::string s = Text(value, name, 16);
    std::uint64_t v = 0;
    // Text has already refused anything longer, so this catches the shorter ones.
    if (s.size() != 16)
        throw Bad{"\"" + std::string(name) + "\" is not 16 hex digits"};
    // Only lowercase digits are taken, matching what DigestText writes. Each digit moves the value
    // up four bits: a tail of "1f" gives 1, then 1 * 16 + 15 = 31. Sixteen digits fill the 64 bits
    // exactly, so nothing is shifted out.
    for (char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            throw Bad{"\"" + std::string(name) + "\" is not 16 hex digits"};
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

glm::ivec2 Screen(const json& value, const char* name) {
    if (!value.is_array() || value.size() != 2)
        throw Bad{"\"" + std::string(name) + "\" is not [width, height]"};
    return {static_cast<int>(Signed(value[0], name, 1, kMaxScreenSide)),
            static_cast<int>(Signed(value[1], name, 1, kMaxScreenSide))};
}

// Unknown fields are errors rather than ignored, so a misspelt optional field can't pass as an
// absent one. A new field has to be added both to its reader's list and to its writer.
void OnlyKnown(const json& object, std::initializer_list<const char*> names) {
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::none_of(names.begin(), names.end(), [&](const char* n) { return key == n; }))
            throw Bad{"\"" + key + "\" is not a field of this line"};
    }
}

Header ReadHeader(const json& j) {
    // The key must be known to exist before the const operator[] below, which does not insert a
    // missing key and has undefined behaviour on one.
    if (!j.is_object() || !j.contains("trimline-replay"))
        throw Bad{"the first line is not a replay's header (no \"trimline-replay\")"};
    OnlyKnown(j, {"trimline-replay", "version", "data", "seed", "source", "scene", "screen", "dpi", "language",
                  "ads", "adsThreaded", "save", "saveBackup", "preferences"});
    const std::uint64_t format = Whole(j["trimline-replay"], "trimline-replay", 1u << 30);
    if (format != static_cast<std::uint64_t>(kFormatVersion))
        throw Bad{"the replay format is " + std::to_string(format) + "; this build reads format " +
                  std::to_string(kFormatVersion)};
    Header h;
    h.gameVersion = Text(Field(j, "version"), "version", kMaxTextBytes);
    h.dataDigest = Text(Field(j, "data"), "data", kMaxTextBytes);
    // Takes the full 64-bit range, since the JSON library keeps unsigned integers exact and does
    // not pass them through a double.
    h.seed = Whole(Field(j, "seed"), "seed", std::numeric_limits<std::uint64_t>::max());
    h.source = Text(Field(j, "source"), "source", kMaxTextBytes);
    h.startScene = static_cast<int>(Signed(Field(j, "scene"), "scene", 0, 1000));
    h.screen = Screen(Field(j, "screen"), "screen");
    h.dpi = static_cast<float>(Real(Field(j, "dpi"), "dpi", 1.0, 10000.0));
    h.language = Text(Field(j, "language"), "language", kMaxTextBytes);
    h.ads = Text(Field(j, "ads"), "ads", kMaxTextBytes);
    const json& threaded = Field(j, "adsThreaded");
    if (!threaded.is_boolean())
        throw Bad{"\"adsThreaded\" is not true or false"};
    h.adsThreaded = threaded.get<bool>();
    // These three may be absent, which leaves the optional unset. HeaderLine likewise leaves out
    // the ones that are unset.
    for (auto [name, slot] : {std::pair{"save", &h.save}, std::pair{"saveBackup", &h.saveBackup},
                              std::pair{"preferences", &h.preferences}}) {
        if (j.contains(name))
            *slot = Text(j[name], name, kMaxEmbeddedBytes);
    }
    return h;
}

Frame ReadFrame(const json& j) {
    OnlyKnown(j, {"dt", "in", "ads", "analytics", "screen", "d"});
    Frame f;
    f.realSeconds = Real(Field(j, "dt"), "dt", 0.0, kMaxFrameSeconds);
    if (j.contains("in")) {
        const json& in = j["in"];
        if (!in.is_array())
            throw Bad{"\"in\" is not a list of events"};
        if (in.size() > kMaxEventsPerFrame)
            throw Bad{"\"in\" has more than " + std::to_string(kMaxEventsPerFrame) + " events"};
        for (const json& e : in) {
            // Both shapes are accepted for every kind. The one-item shape leaves the position at
            // its default, and it is what FrameLine writes for back and quit.
            if (!e.is_array() || (e.size() != 1 && e.size() != 3) || !e[0].is_string())
                throw Bad{"an event of \"in\" is not [kind] or [kind, x, y]"};
            const std::string& name = e[0].get_ref<const std::string&>();
            const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                           [&](const Kind& k) { return name == k.name; });
            if (kind == std::end(kKinds))
                throw Bad{"an event of \"in\" has the kind \"" + name.substr(0, 32) +
                          "\" (not down, move, up, cancel, back or quit)"};
            Engine::InputEvent event;
            event.kind = kind->kind;
            if (e.size() == 3)
                event.position = {static_cast<float>(Real(e[1], "in", -kMaxCoordinate, kMaxCoordinate)),
                                  static_cast<float>(Real(e[2], "in", -kMaxCoordinate, kMaxCoordinate))};
            f.events.push_back(event);
        }
    }
    if (j.contains("ads")) {
        const json& ads = j["ads"];
        if (!ads.is_array())
            throw Bad{"\"ads\" is not a list of tickets"};
        if (ads.size() > kMaxDeliveriesPerFrame)
            throw Bad{"\"ads\" has more than " + std::to_string(kMaxDeliveriesPerFrame) + " tickets"};
        // A delivery is either a ticket number or the word "close", which stands for kPlayerClose.
        // FrameLine makes the same swap when writing.
        for (const json& t : ads)
            f.deliveries.push_back(t == "close" ? kPlayerClose : Whole(t, "ads", kMaxTicket));
    }
    if (j.contains("analytics"))
        f.analytics = Text(j["analytics"], "analytics", kMaxTextBytes);
    if (j.contains("screen"))
        f.screen = Screen(j["screen"], "screen");
    f.digest = DigestOf(Field(j, "d"), "d");
    return f;
}

Checkpoint ReadCheckpoint(const json& line) {
    OnlyKnown(line, {"level"});
    const json& j = line["level"];
    if (!j.is_object())
        throw Bad{"\"level\" is not an object"};
    OnlyKnown(j, {"frame", "level", "coins", "d"});
    Checkpoint c;
    // A frame count that shares the ticket limit. ParseReplay then checks it against the frames
    // actually read.
    c.frame = Whole(Field(j, "frame"), "frame", kMaxTicket);
    c.level = static_cast<int>(Signed(Field(j, "level"), "level", 0, std::numeric_limits<int>::max()));
    c.coins = Signed(Field(j, "coins"), "coins", std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max());
    c.digest = DigestOf(Field(j, "d"), "d");
    return c;
}

Ending ReadEnding(const json& line) {
    OnlyKnown(line, {"end"});
    const json& j = line["end"];
    if (!j.is_object())
        throw Bad{"\"end\" is not an object"};
    OnlyKnown(j, {"frames", "level", "coins", "save"});
    Ending e;
    e.frames = Whole(Field(j, "frames"), "frames", kMaxTicket);
    e.level = static_cast<int>(Signed(Field(j, "level"), "level", 0, std::numeric_limits<int>::max()));
    e.coins = Signed(Field(j, "coins"), "coins", std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max());
    if (j.contains("save"))
        e.save = Text(j["save"], "save", kMaxEmbeddedBytes);
    return e;
}

// A compact dump escapes newlines inside strings, so the only raw newline is the one added here
// and an embedded save can't split the line. Invalid UTF-8 is written as replacement characters;
// the default handler would throw instead.
std::string Line(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

// Events are compared by kind and position, in order. Numbers must match exactly, with no
// tolerance, and a NaN anywhere makes two frames unequal.
bool Frame::operator==(const Frame& o) const {
    if (realSeconds != o.realSeconds || deliveries != o.deliveries ||
        analytics != o.analytics || screen != o.screen || digest != o.digest || events.size() != o.events.size())
        return false;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].kind != o.events[i].kind || events[i].position != o.events[i].position)
            return false;
    return true;
}

const char* EventKindName(Engine::InputEvent::Kind kind) {
    for (const Kind& k : kKinds)
        if (k.kind == kind)
            return k.name;
    // Reached only for a kind that is not in kKinds.
    return "move";
}

// Fills from the right, one hex digit per four bits, and keeps leading zeros because DigestOf
// insists on 16 digits: 31 becomes "000000000000001f".
std::string DigestText(std::uint64_t digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, digest >>= 4)
        s[static_cast<std::size_t>(i)] = kHex[digest & 15];
    return s;
}

std::optional<ReplayData> ParseReplay(std::string_view text, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return std::nullopt;
    }
    ReplayData replay;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    bool ended = false;
    try {
        while (at < text.size()) {
            // Counted before any check, so an error names the line being read. It stays 0 only for
            // an empty text, whose error then carries no line number.
            ++lineNumber;
            const std::size_t eol = text.find('\n', at);
            // Every line, the last included, must end in a newline. That is how a file cut off in
            // the middle of a line is noticed. A file that stops cleanly after a whole line is
            // accepted, with no ending set.
            if (eol == std::string_view::npos)
                throw Bad{"the line has no end (the file was cut off)"};
            const std::string_view line = text.substr(at, eol - at);
            at = eol + 1;
            if (line.size() > kMaxLineBytes)
                throw Bad{"the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
            if (ended)
                throw Bad{"a line follows the end line"};
            if (TooDeep(line))
                throw Bad{"the line nests deeper than " + std::to_string(kMaxNesting) + " levels"};
            // With exceptions turned off, malformed JSON comes back as a discarded value. This
            // matters because the handler below catches only Bad.
            const json j = json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.is_object())
                throw Bad{"the line is not a JSON object"};
            if (lineNumber == 1) {
                replay.header = ReadHeader(j);
            } else if (j.contains("level")) {
                Checkpoint c = ReadCheckpoint(j);
                // Frames count from 1 here: after three frames have been read, 3 is accepted while
                // 0 and 4 are not. Together with the next check this keeps checkpoints strictly
                // ascending, which ReplayText needs.
                if (c.frame == 0 || c.frame > replay.frames.size())
                    throw Bad{"the level's \"frame\" " + std::to_string(c.frame) + " is not a frame read so far"};
                if (!replay.checkpoints.empty() && c.frame <= replay.checkpoints.back().frame)
                    throw Bad{"the level's \"frame\" " + std::to_string(c.frame) + " is not after the last level's"};
                replay.checkpoints.push_back(c);
            } else if (j.contains("end")) {
                Ending e = ReadEnding(j);
                // Shows up frames lost or added in the middle of the file, which the newline check
                // can't see.
                if (e.frames != replay.frames.size())
                    throw Bad{"the end says " + std::to_string(e.frames) + " frames; the file has " +
                              std::to_string(replay.frames.size())};
                replay.ending = std::move(e);
                ended = true;
            } else {
                replay.frames.push_back(ReadFrame(j));
            }
        }
        if (lineNumber == 0)
            throw Bad{"the file is empty"};
    } catch (const Bad& bad) {
        error = (lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " : std::string()) + bad.what;
        return std::nullopt;
    }
    return replay;
}

std::optional<ReplayData> ReadReplay(const std::string& file, std::string& error) {
    std::string why;
    const auto text = Engine::ReadFile(file, &why, kMaxFileBytes);
    if (!text) {
        error = file + ": " + why;
        return std::nullopt;
    }
    auto replay = ParseReplay(*text, why);
    if (!replay)
        error = file + ": " + why;
    return replay;
}

std::string HeaderLine(const Header& h) {
    json j;
    j["trimline-replay"] = kFormatVersion;
    j["version"] = h.gameVersion;
    j["data"] = h.dataDigest;
    j["seed"] = h.seed;
    j["source"] = h.source;
    j["scene"] = h.startScene;
    j["screen"] = json::array({h.screen.x, h.screen.y});
    j["dpi"] = h.dpi;
    j["language"] = h.language;
    j["ads"] = h.ads;
    j["adsThreaded"] = h.adsThreaded;
    if (h.save)
        j["save"] = *h.save;
    if (h.saveBackup)
        j["saveBackup"] = *h.saveBackup;
    if (h.preferences)
        j["preferences"] = *h.preferences;
    return Line(j);
}

// Written by hand rather than through a JSON value: one line a frame of every run, so it is kept
// cheap. Numbers are written in their shortest form that reads back to the same value.
std::string FrameLine(const Frame& f) {
    // JSON has no NaN or infinity, so those are written as 0.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    std::string s = fmt::format("{{\"dt\":{}", finite(f.realSeconds));
    if (!f.events.empty()) {
        s += ",\"in\":[";
        for (std::size_t i = 0; i < f.events.size(); ++i) {
            const Engine::InputEvent& e = f.events[i];
            s += i ? ",[\"" : "[\"";
            s += EventKindName(e.kind);
            // Positions of back and quit events are dropped. The others are formatted as float,
            // not widened to double, so 0.1f comes out as 0.1 and not as a long tail of digits.
            if (e.kind == Engine::InputEvent::Kind::Back || e.kind == Engine::InputEvent::Kind::Quit)
                s += "\"]";
            else
                s += fmt::format("\",{},{}]", std::isfinite(e.position.x) ? e.position.x : 0.0f,
                                 std::isfinite(e.position.y) ? e.position.y : 0.0f);
        }
        s += "]";
    }
    if (!f.deliveries.empty()) {
        s += ",\"ads\":[";
        for (std::size_t i = 0; i < f.deliveries.size(); ++i) {
            if (i)
                s += ",";
            s += f.deliveries[i] == kPlayerClose ? std::string("\"close\"") : std::to_string(f.deliveries[i]);
        }
        s += "]";
    }
    // This is free text, so it goes through the JSON library for quoting and escaping, with the
    // same handling of invalid UTF-8 as in Line.
    if (f.analytics)
        s += ",\"analytics\":" + json(*f.analytics).dump(-1, ' ', false, json::error_handler_t::replace);
    if (f.screen)
        s += fmt::format(",\"screen\":[{},{}]", f.screen->x, f.screen->y);
    s += ",\"d\":\"" + DigestText(f.digest) + "\"}\n";
    return s;
}

std::string CheckpointLine(const Checkpoint& c) {
    // In nested braces, a list whose items are all pairs starting with a string becomes a JSON
    // object, so this is an object inside an object and not an array.
    return Line(json{{"level", {{"frame", c.frame}, {"level", c.level}, {"coins", c.coins}, {"d", DigestText(c.digest)}}}});
}

std::string EndingLine(const Ending& e) {
    json end{{"frames", e.frames}, {"level", e.level}, {"coins", e.coins}};
    if (e.save)
        end["save"] = *e.save;
    return Line(json{{"end", std::move(end)}});
}

std::string ReplayText(const ReplayData& replay) {
    std::string text = HeaderLine(replay.header);
    // Index of the first checkpoint not yet written. One pass is enough because checkpoints ascend
    // by frame; each goes directly after its frame, so one with frame 3 follows the frame at index
    // 2.
    std::size_t next = 0;
    for (std::size_t i = 0; i < replay.frames.size(); ++i) {
        text += FrameLine(replay.frames[i]);
        while (next < replay.checkpoints.size() && replay.checkpoints[next].frame == i + 1)
            text += CheckpointLine(replay.checkpoints[next++]);
    }
    if (replay.ending)
        text += EndingLine(*replay.ending);
    return text;
}

Digest& Digest::Add(std::string_view bytes) {
    // The bytes are taken as unsigned, since a negative char would be sign-extended and flip the
    // upper bits of the hash too. Each byte is mixed in before the multiply, so the result depends
    // on byte order, while splitting the same bytes over several calls changes nothing.
    for (unsigned char c : bytes) {
        _h ^= c;
        _h *= 0x100000001b3ull;
    }
    return *this;
}

Digest& Digest::Add(std::uint64_t value) {
    char bytes[8];
    // Lowest byte first, whatever the machine's own byte order: 258 is fed as 2, 1 and six zeros.
    // Digests therefore compare across platforms.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return Add(std::string_view(bytes, 8));
}

Digest& Digest::Add(double value) {
    std::uint64_t bits = 0;
    // Hashes the exact bit pattern, so even the smallest difference counts, and 0.0 and -0.0 give
    // different digests although they compare equal.
    std::memcpy(&bits, &value, sizeof bits);
    return Add(bits);
}

// Returns 16 hex digits, or an empty string on failure, with the reason in error if the caller
// passed one. A readable folder without files still gets a digest.
std::string DataDigest(const std::string& dataFolder, std::string* error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(dataFolder, fs::directory_options::follow_directory_symlink, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Paths are kept relative to the folder, so the digest does not depend on where the folder
        // lies.
        if (it->is_regular_file(ec))
            files.push_back(it->path().lexically_relative(dataFolder));
        if (files.size() > kMaxDataFiles) {
            if (error)
                *error = "the data folder " + dataFolder + " has more than " + std::to_string(kMaxDataFiles) + " files";
            return {};
        }
    }
    if (ec) {
        if (error)
            *error = "the data folder " + dataFolder + " cannot be read: " + ec.message();
        return {};
    }
    // Directory iteration has no fixed order; without the sort, the same data could give different
    // digests.
    std::sort(files.begin(), files.end());
    Digest digest;
    std::uintmax_t total = 0;
    for (const fs::path& file : files) {
        std::string why;
        const auto bytes = Engine::ReadFile(fs::path(dataFolder) / file, &why);
        total += bytes ? bytes->size() : 0;
        if (!bytes || total > kMaxDataBytes) {
            if (error)
                *error = bytes ? "the data folder " + dataFolder + " is larger than 256 MB" : why;
            return {};
        }
        // The name goes in with forward slashes on every platform, so a rename changes the input
        // too. The size marks how many content bytes follow, so moving bytes from one file to the
        // next doesn't produce the same input. The explicit std::uint64_t selects the integer
        // overload of Add.
        digest.Add(file.generic_string()).Add(std::uint64_t{bytes->size()}).Add(*bytes);
    }
    return DigestText(digest.Value());
}

}  // namespace Replay
