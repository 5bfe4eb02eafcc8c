/*
 * Searches the values listed for some numbers of the data files for those that bring simulated
 * runs closest to the targets, and writes them as a proposal. Tune checks the input; Search then
 * starts from the shipped data and changes one knob at a time, keeping a value only if the total
 * miss falls. For each candidate PatchData edits the files' text, PlayPart simulates it and
 * Evaluate scores it. In a sharded run each process walks this same search and meets the others
 * only in the shared output folder, so their choices must come out the same.
 */
#include "tools/sim/Tune.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/Options.hpp"
#include "tools/sim/Simulation.hpp"
#include "tools/sim/report/JsonText.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/Targets.hpp"

namespace Sim {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxKnobs = 50;
constexpr std::size_t kMaxValues = 50;

using Fault = RecordFault;

bool IsName(const std::string& s) { return IsRecordName(s); }

// A data file below the folder: a relative path of plain names ending in .json.
bool IsDataFile(const std::string& s) {
    // The path is later joined to the data, work and proposed folders, and an absolute path or a
    // ".." would lead out of them. Six characters are the least that leave something before
    // ".json".
    if (s.empty() || s.size() > 200 || s.front() == '/' || s.size() < 6 || s.substr(s.size() - 5) != ".json")
        return false;
    for (const fs::path& part : fs::path(s))
        if (part == ".." || part == ".")
            return false;
    return true;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

Knob ReadKnob(const Json& k) {
    if (!k.is_object())
        throw Fault("a knob must be an object");
    static const std::set<std::string> known{"name", "label", "file", "field", "fields", "scale", "values"};
    for (const auto& [key, value] : k.items())
        if (!known.contains(key))
            throw Fault(fmt::format("{} is not a field of a knob", ShortText(key)), key);
    Knob out;
    if (!k.contains("name") || !k.at("name").is_string() || !IsName(k.at("name").get<std::string>()))
        throw Fault("\"name\" must be 1 to 40 letters, digits, '_' or '-'", "name");
    out.name = k.at("name").get<std::string>();
    if (k.contains("label") && !k.at("label").is_string())
        throw Fault("\"label\" must be a text", "label");
    if (!k.contains("file") || !k.at("file").is_string() || !IsDataFile(k.at("file").get<std::string>()))
        throw Fault("\"file\" must be a .json file below the data folder (\"config/CommonData.json\")", "file");
    out.file = k.at("file").get<std::string>();
    // The two tests are equal when both fields are given and when neither is, so one comparison
    // catches both mistakes.
    if (k.contains("field") == k.contains("fields"))
        throw Fault("a knob takes \"field\" or \"fields\" (a list), one of them", "field");
    if (k.contains("field")) {
        if (!k.at("field").is_string() || k.at("field").get<std::string>().empty())
            throw Fault("\"field\" must be a path such as \"skinCost\" or \"levels/*/RoadSectors/*/AcneCount\"",
                        "field");
        out.fields.push_back(k.at("field").get<std::string>());
    } else {
        const Json& f = k.at("fields");
        if (!f.is_array() || f.empty() || f.size() > 20)
            throw Fault("\"fields\" must be a list of 1 to 20 paths", "fields");
        for (const Json& one : f) {
            if (!one.is_string() || one.get<std::string>().empty())
                throw Fault("\"fields\" must hold paths (texts)", "fields");
            out.fields.push_back(one.get<std::string>());
        }
    }
    // Read before the values, because whether a negative value is allowed depends on it.
    if (k.contains("scale")) {
        if (!k.at("scale").is_boolean())
            throw Fault("\"scale\" must be true or false", "scale");
        out.scale = k.at("scale").get<bool>();
    }
    if (!k.contains("values") || !k.at("values").is_array() || k.at("values").empty() ||
        k.at("values").size() > kMaxValues)
        throw Fault(fmt::format("\"values\" must be a list of 1 to {} numbers", kMaxValues), "values");
    for (const Json& v : k.at("values")) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 1e9)
            throw Fault(fmt::format("\"values\" holds {}; every value must be a number of at most 1e9", ShortJson(v)),
                        "values");
        if (out.scale && v.get<double>() < 0)
            throw Fault("a scale must not be negative", "values");
        out.values.push_back(v.get<double>());
    }
    return out;
}

// One number of a data file that a knob sets.
struct Match {
    std::string place;  // as JsonLines names it
    std::string key;    // the member's name on its line
    double value = 0;
    // True when the parser read a whole-number type, so for 5 but not for 5.0; a scaled value is
    // then rounded to stay whole.
    bool integer = false;
};

// The list entries a path part takes: "*", "N" or "A-B", counted from 1.
bool EntryRange(const std::string& part, std::size_t size, std::size_t& first, std::size_t& last) {
    // The result is half open and counted from 0: "2-4" gives first = 1 and last = 4, so entries
    // 1, 2 and 3. A malformed part returns false, while one that reaches past the end throws. "*"
    // on an empty list gives an empty range and no error.
    if (part == "*") {
        first = 0;
        last = size;
        return true;
    }
    const auto dash = part.find('-');
    const auto number = [](const std::string& s, std::size_t& n) {
        // Six digits at most keep stoul from overflowing; 0 is refused because entries count from
        // 1.
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::stoul(s);
        return n >= 1;
    };
    std::size_t a = 0;
    std::size_t b = 0;
    if (dash == std::string::npos) {
        if (!number(part, a))
            return false;
        b = a;
    } else if (!number(part.substr(0, dash), a) || !number(part.substr(dash + 1), b) || b < a) {
        return false;
    }
    if (b > size)
        throw Fault(fmt::format("\"{}\" reaches past the list's {} entries", part, size));
    first = a - 1;
    last = b;
    return true;
}

void Walk(const Json& v, const std::vector<std::string>& parts, std::size_t i, const std::string& place,
          const std::string& key, std::vector<Match>& out) {
    if (i == parts.size()) {
        // A number is later found in the text by the member name before it, so a bare number in a
        // top-level list, which has none, is refused.
        if (!v.is_number() || key.empty())
            throw Fault(fmt::format("{} is not a number of an object", place.empty() ? "the file" : place));
        out.push_back({place, key, v.get<double>(), v.is_number_integer()});
        return;
    }
    const std::string& part = parts[i];
    if (v.is_object()) {
        const auto member = [&](const std::string& name, const Json& child) {
            Walk(child, parts, i + 1, place.empty() ? name : place + "." + name, name, out);
        };
        if (part == "*") {
            for (const auto& [name, child] : v.items())
                member(name, child);
        } else if (v.contains(part)) {
            member(part, v.at(part));
        } else {
            throw Fault(fmt::format("{} has no \"{}\"", place.empty() ? "the file" : place, part));
        }
        return;
    }
    if (v.is_array()) {
        std::size_t first = 0;
        std::size_t last = 0;
        if (!EntryRange(part, v.size(), first, last))
            throw Fault(fmt::format("{} is a list: \"{}\" must be *, N or A-B", place, part));
        for (std::size_t e = first; e < last; ++e)
            Walk(v[e], parts, i + 1, place + "[" + std::to_string(e) + "]", key, out);
        return;
    }
    throw Fault(fmt::format("{} has no \"{}\": it is not a list or object", place.empty() ? "the file" : place, part));
}

// Whole numbers are rounded half away from zero: 7 scaled by 1.5 is 10.5 and gives 11. Otherwise
// fmt writes the shortest text that reads back as the same double.
std::string NumberText(double value, bool integer) {
    if (integer)
        return std::to_string(std::llround(value));
    return fmt::format("{}", value);
}

// Each line keeps its newline, so putting the lines together again gives the exact text. A text
// that ends in a newline yields an empty last line, and an empty text yields one empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// Replaces the `occurrence`-th number given to "key" on one line.
bool ReplaceOnLine(std::string& line, const std::string& key, int occurrence, const std::string& number) {
    // Works on the raw text, so the rest of the line stays as it is. In {"cost": 5, "next":
    // {"cost": 7}} occurrence 1 of "cost" passes the 5 and replaces the 7. Returns false when the
    // line has too few such keys or no number follows the chosen one.
    const std::string quoted = "\"" + key + "\"";
    std::size_t at = 0;
    for (int n = 0;; ++n) {
        at = line.find(quoted, at);
        if (at == std::string::npos)
            return false;
        std::size_t p = at + quoted.size();
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        if (p >= line.size() || line[p] != ':') {
            at = p;
            // No colon follows on this line, so the quoted text is not counted as a key: taking 1
            // off cancels the step the loop is about to make.
            --n;
            continue;
        }
        ++p;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        std::size_t end = p;
        while (end < line.size() && std::string_view("+-.eE0123456789").find(line[end]) != std::string_view::npos)
            ++end;
        if (n == occurrence) {
            if (end == p)
                return false;
            line.replace(p, end - p, number);
            return true;
        }
        at = end;
    }
}

// Gives, for example, "price=80 growth=0.9x": scales end in x, and knobs at -1, the shipped value,
// are left out. The assignment must have an entry for each knob.
std::string Describe(const std::vector<Knob>& knobs, const Assignment& a) {
    std::string text;
    for (std::size_t k = 0; k < knobs.size(); ++k) {
        if (a[k] < 0)
            continue;
        text += fmt::format("{}{}={}{}", text.empty() ? "" : " ", knobs[k].name,
                            knobs[k].values[static_cast<std::size_t>(a[k])], knobs[k].scale ? "x" : "");
    }
    return text.empty() ? "the data as shipped" : text;
}

struct Evaluation {
    bool playable = false;
    std::string why;
    // Lower is better. It stays infinite until the candidate has been judged, so one that could
    // not be played never beats another.
    double score = std::numeric_limits<double>::infinity();
    int met = 0;
    std::vector<TargetResult> results;
    fs::path folder;  // the joined results that were judged
};

void Say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

std::optional<std::vector<Knob>> ParseKnobs(const std::string& text, const std::string& file, std::string& error) {
    const auto at = [&](long line) { return FilePlace(file, line); };
    JsonLines lines;
    const std::optional<Json> parsed = ParseRecordListFile(text, file, "knobs", kMaxKnobs, lines, error);
    if (!parsed)
        return std::nullopt;
    const Json& root = *parsed;
    return ReadNamedRecords<Knob>(root.at("knobs"), "knobs", "knob", lines, at, true, ReadKnob, error);
}

std::optional<std::vector<Knob>> LoadKnobs(const fs::path& file, std::string& error) {
    std::string why;
    auto text = Engine::ReadFile(file, &why, 1 << 20);
    if (!text) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return std::nullopt;
    }
    return ParseKnobs(*text, file.string(), error);
}

// Works out the new text of each file the knobs name, without writing to disk. An assignment holds
// an index into each knob's values, or -1 for the shipped number. The paths of knobs at -1 are
// walked too, which is how Tune checks the fields with an assignment of nothing but -1. A file
// that comes out unchanged is listed as well, with before equal to after; on failure the list may
// be partly filled.
bool PatchData(const fs::path& dataFolder, const std::vector<Knob>& knobs, const Assignment& assignment,
               std::vector<PatchedFile>& files, std::string& error) {
    files.clear();
    std::map<std::string, std::vector<std::size_t>> byFile;  // in the order of the knobs file
    std::vector<std::string> order;
    for (std::size_t k = 0; k < knobs.size(); ++k) {
        if (!byFile.contains(knobs[k].file))
            order.push_back(knobs[k].file);
        byFile[knobs[k].file].push_back(k);
    }
    for (const std::string& name : order) {
        const fs::path path = dataFolder / name;
        std::string why;
        auto text = Engine::ReadFile(path, &why, 16 << 20);
        if (!text) {
            error = fmt::format("{}: cannot be read: {}", path.string(), why);
            return false;
        }
        JsonFault fault;
        JsonLines lines;
        // The parsed tree only tells which numbers to change and where they are; the edits go into
        // the text, so the file keeps its layout and key order.
        const std::optional<Json> parsed = ParseJsonText(*text, fault, &lines);
        if (!parsed) {
            error = fmt::format("{}:{}: {}", path.string(), fault.line, fault.what);
            return false;
        }
        std::vector<std::string> textLines = Lines(*text);
        // line -> key -> the next occurrence to replace
        std::map<long, std::map<std::string, int>> seen;
        for (const std::size_t k : byFile[name]) {
            const Knob& knob = knobs[k];
            std::vector<Match> matches;
            try {
                for (const std::string& field : knob.fields)
                    Walk(*parsed, Split(field), 0, "", "", matches);
            } catch (const Fault& f) {
                error = fmt::format("{}: knob \"{}\": {}", path.string(), knob.name, f.what());
                return false;
            }
            for (const Match& m : matches) {
                const long line = lines.Of(m.place);
                // Counted even when the knob keeps its shipped value, so a later match on the same
                // line gets the same number whichever knobs are set.
                const int occurrence = seen[line][m.key]++;
                if (k >= assignment.size() || assignment[k] < 0)
                    continue;
                const double v = knob.values[static_cast<std::size_t>(assignment[k])];
                // A scale applies to the number in the data folder, read afresh on each call, so
                // scales do not build up over the rounds: 200 with 0.9 gives 180 each time.
                double value = knob.scale ? m.value * v : v;
                if (m.integer && knob.scale && m.value >= 0)
                    value = std::max(0.0, value);
                // A scaled whole number stays whole; a set value is written as the knob gives it.
                const bool integer = knob.scale ? m.integer : v == std::floor(v);
                if (line < 1 || static_cast<std::size_t>(line) > textLines.size() ||
                    !ReplaceOnLine(textLines[static_cast<std::size_t>(line - 1)], m.key, occurrence,
                                   NumberText(value, integer))) {
                    error = fmt::format("{}:{}: knob \"{}\": the number of {} cannot be found on its line",
                                        path.string(), line, knob.name, m.place);
                    return false;
                }
            }
        }
        std::string after;
        for (const std::string& l : textLines)
            after += l;
        files.push_back({name, *text, after});
    }
    return true;
}

// Compares the lines at the same index, which works because a patch replaces a number within its
// line and adds or removes no lines. Each changed line is a hunk of its own without context,
// headed for example "@@ -12,1 +12,1 @@".
std::string DiffOf(const std::vector<PatchedFile>& files) {
    std::string diff;
    for (const PatchedFile& f : files) {
        if (f.before == f.after)
            continue;
        const std::vector<std::string> a = Lines(f.before);
        const std::vector<std::string> b = Lines(f.after);
        diff += fmt::format("--- a/data/{}\n+++ b/data/{}\n", f.file, f.file);
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] == b[i])
                continue;
            const auto line = [](const std::string& s) { return s.empty() || s.back() != '\n' ? s + "\n" : s; };
            diff += fmt::format("@@ -{},1 +{},1 @@\n-{}+{}", i + 1, i + 1, line(a[i]), line(b[i]));
        }
    }
    return diff;
}

namespace {

class Search {
public:
    Search(const TuneSettings& s, std::vector<Profile> profiles, std::vector<Target> targets, std::string targetsText,
           std::vector<Knob> knobs)
        : _s(s),
          _profiles(std::move(profiles)),
          _targets(std::move(targets)),
          _targetsText(std::move(targetsText)),
          _knobs(std::move(knobs)) {}

    // Returns the exit status: 0 for success, 1 when the knobs cannot be applied to the data, 2
    // when the shipped data cannot be judged or the output cannot be written.
    int Go();

private:
    Evaluation Evaluate(int id, const Assignment& a);
    bool PlayPart(int id, const fs::path& data, const fs::path& folder, std::string& error);
    bool WaitAndJoin(const fs::path& candidate, const fs::path& joined, std::string& error);

    // A reference, so the settings must outlive the search, as they do inside Tune.
    const TuneSettings& _s;
    std::vector<Profile> _profiles;
    std::vector<Target> _targets;
    std::string _targetsText;
    std::vector<Knob> _knobs;
    std::string _log;
};

// Plays this shard's careers on one candidate's data and writes them as a results folder. When
// CheckData refuses the patched data nothing is played, and Evaluate reports the candidate as not
// playable.
bool Search::PlayPart(int id, const fs::path& data, const fs::path& folder, std::string& error) {
    DataFacts facts;
    if (!CheckData(data, facts, error))
        return false;
    RunSettings run;
    run.profiles = _profiles;
    run.careers = _s.careers;
    run.seed = _s.seed;
    run.threads = _s.threads;
    run.shard = _s.shard.k;
    run.shards = _s.shard.n;
    run.progress = _s.progress;
    run.career.dataFolder = data;
    run.career.maxLevels = _s.maxLevels;
    Meta meta;
    meta.seed = _s.seed;
    meta.careersPerProfile = _s.careers;
    meta.shard = fmt::format("{}/{}", _s.shard.k, _s.shard.n);
    // The same text in every shard's part: the folder each shard plays from is its own.
    meta.data = fmt::format("{} (tuning candidate {:03})", _s.data.string(), id);
    meta.skinPrice = facts.skinPrice;
    meta.skinsTotal = facts.skinsTotal;
    meta.levelsInData = facts.levelsInData;
    for (const Profile& p : _profiles)
        meta.profiles.push_back({p.name, p.label});
    meta.maxLevels = _s.maxLevels;
    ResultsWriter writer;
    if (!writer.Open(folder, error))
        return false;
    RunSummary summary;
    const auto take = [&](const CareerResult& career) {
        for (const AttemptRecord& a : career.attempts)
            if (!writer.AddAttempt(a, error))
                return false;
        return writer.AddCareer(career.career, error);
    };
    // The commit comes after the whole run because the other shards take meta.json as the sign
    // that a part is complete. The targets go in later still, which is early enough: Merge does
    // not read them from the parts.
    return Run(run, take, summary) && writer.Commit(meta, error) && PutTargets(folder, _targetsText, error);
}

// Every shard's part of a candidate is in the shared folder once its meta.json is (it is written last).
bool Search::WaitAndJoin(const fs::path& candidate, const fs::path& joined, std::string& error) {
    // Each shard waits and joins for itself, into a folder of its own, and so gets the same rows
    // and the same score as the others without any message between them.
    std::vector<fs::path> parts;
    for (int k = 1; k <= _s.shard.n; ++k)
        parts.push_back(candidate / "parts" / std::to_string(k));
    // One clock for all parts: with a limit of 600 s, 400 s spent on the first leave 200 s for the
    // others together.
    const auto started = std::chrono::steady_clock::now();
    for (const fs::path& part : parts) {
        while (!fs::exists(part / "meta.json")) {
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (waited > _s.shardWaitSeconds) {
                error = fmt::format("tune: {} did not come within {} s; is every shard of the array running?",
                                    part.string(), _s.shardWaitSeconds);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return Merge(joined, parts, error) && PutTargets(joined, _targetsText, error);
}

// Turns an assignment into a score: copies the data, patches the copy, plays it, joins the shards
// and judges the figures. A failure at any step returns early with playable false and the reason
// in why, so the search can go on to the next candidate.
Evaluation Search::Evaluate(int id, const Assignment& a) {
    Evaluation e;
    std::string error;
    std::vector<PatchedFile> files;
    const fs::path candidate = _s.out / "candidates" / fmt::format("{:03}", id);
    // One copy per shard, as the shards share the output folder and would otherwise overwrite each
    // other's data.
    const fs::path work = _s.out / "work" / std::to_string(_s.shard.k) / "data";
    std::error_code ec;
    // The copy made for the candidate before has to go first: fs::copy is given no overwrite
    // option, so a file left behind would make it fail. The check below sees the error of the
    // copy, as each call sets ec anew.
    fs::remove_all(work, ec);
    fs::create_directories(work.parent_path(), ec);
    fs::copy(_s.data, work, fs::copy_options::recursive, ec);
    if (ec) {
        e.why = fmt::format("the data folder cannot be copied to {}: {}", work.string(), ec.message());
        return e;
    }
    if (!PatchData(_s.data, _knobs, a, files, error)) {
        e.why = error;
        return e;
    }
    for (const PatchedFile& f : files) {
        std::string fault;
        if (!Engine::WriteFileAtomically(work / f.file, f.after, &fault)) {
            e.why = fmt::format("{}: cannot be written: {}", (work / f.file).string(), fault);
            return e;
        }
    }
    const bool sharded = _s.shard.n > 1;
    const fs::path part = sharded ? candidate / "parts" / std::to_string(_s.shard.k) : candidate;
    if (!PlayPart(id, work, part, error)) {
        e.why = error;
        return e;
    }
    // Without shards the part is already the whole run. With shards each one judges the joined
    // rows; judged on their own parts, they could choose differently and part ways.
    e.folder = sharded ? candidate / ("joined-" + std::to_string(_s.shard.k)) : candidate;
    if (sharded && !WaitAndJoin(candidate, e.folder, error)) {
        e.why = error;
        return e;
    }
    FolderFigures figures;
    if (!ReadFolder(e.folder, ReportOptions{}, figures, &error) || !WriteReport(e.folder, &error)) {
        e.why = error;
        return e;
    }
    // The line-per-row copies are for other tools; the tuning loop's folders keep the CSV files.
    fs::remove(e.folder / "attempts.jsonl", ec);
    fs::remove(e.folder / "careers.jsonl", ec);
    e.playable = true;
    e.results = JudgeAll(_targets, figures.meta, figures.figures);
    e.score = 0;
    // The score is the sum of the misses: targets missed by 0 and by 0.4 and one that is not
    // measured give 0 + 0.4 + 1 = 1.4.
    for (const TargetResult& r : e.results) {
        e.met += r.met ? 1 : 0;
        // A target the run cannot measure counts as missed by one band.
        e.score += r.measured ? r.miss : 1.0;
    }
    return e;
}

// With the other knobs held, tries each value of one knob, keeps the best and goes on to the next
// knob, round after round. If the shipped data score 3.0 and the first knob's values 2.5 and 2.7,
// the first value is kept and the next knob has to beat 2.5.
int Search::Go() {
    // An upper bound for the progress lines: knobs of 3 and 4 values over 2 rounds give 1 + 2 * 7
    // = 15, the shipped data included. Data seen before and an early end make it fewer.
    std::size_t planned = 1;
    for (const Knob& k : _knobs)
        planned += k.values.size() * static_cast<std::size_t>(_s.rounds);
    Assignment current(_knobs.size(), -1);
    std::map<std::string, std::pair<double, int>> seen;  // the candidate's data text -> score, id
    int next = 0;
    // Two assignments count as the same candidate when their files are the same byte for byte,
    // such as a scale of 1 on a whole number and its shipped value. The zero bytes keep a name and
    // a text from running together.
    const auto textOf = [&](const Assignment& a, std::string& error) -> std::optional<std::string> {
        std::vector<PatchedFile> files;
        if (!PatchData(_s.data, _knobs, a, files, error))
            return std::nullopt;
        std::string all;
        for (const PatchedFile& f : files)
            all += f.file + '\0' + f.after + '\0';
        return all;
    };
    const auto record = [&](int id, const Assignment& a, const Evaluation& e) {
        std::string line = fmt::format("{:03}  {}: ", id, Describe(_knobs, a));
        if (!e.playable) {
            line += "not played: " + e.why;
        } else {
            line += fmt::format("{} of {} targets met, miss {:.3f}", e.met, _targets.size(), e.score);
            // Reads the results and the targets side by side, so JudgeAll must give one result per
            // target, in the same order.
            for (std::size_t t = 0; t < _targets.size(); ++t)
                if (!e.results[t].met)
                    line += fmt::format("; {} {}", _targets[t].name, e.results[t].valueText);
        }
        _log += line + "\n";
        // substr drops the three digits and two spaces that open the log line. The count shown
        // here starts at 1, while the ids start at 0.
        Say(fmt::format("tune: candidate {} of at most {}: {}", id + 1, planned, line.substr(5)));
    };

    std::string error;
    auto shippedText = textOf(current, error);
    if (!shippedText) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    // Candidate 0 is the shipped data, the score to beat. If it cannot be judged there is nothing
    // to compare with and the tune ends, whereas a later candidate that fails is only logged.
    const Evaluation shipped = Evaluate(next, current);
    record(next, current, shipped);
    if (!shipped.playable) {
        std::fprintf(stderr, "trimline-sim: tune: the data as shipped cannot be judged: %s\n", shipped.why.c_str());
        return 2;
    }
    seen[*shippedText] = {shipped.score, next};
    int bestId = next++;
    double bestScore = shipped.score;
    int bestMet = shipped.met;
    fs::path bestFolder = shipped.folder;
    for (int round = 1; round <= _s.rounds && bestScore > 0; ++round) {
        const Assignment start = current;
        _log += fmt::format("round {}\n", round);
        for (std::size_t k = 0; k < _knobs.size(); ++k) {
            Assignment bestHere = current;
            for (std::size_t v = 0; v < _knobs[k].values.size(); ++v) {
                Assignment a = current;
                a[k] = static_cast<int>(v);
                auto text = textOf(a, error);
                if (!text) {
                    std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
                    return 1;
                }
                // The same data as a candidate played before (a listed value that is the shipped one): its
                // score stands, and it was judged against the best when it was played.
                if (seen.contains(*text))
                    continue;
                const int id = next++;
                const Evaluation e = Evaluate(id, a);
                record(id, a, e);
                // Stored even when the candidate failed, with an infinite score, so the same data
                // are not tried again.
                seen[*text] = {e.score, id};
                // Strictly less: on a tie the earlier candidate stays, and the shards all settle
                // it in the same way.
                if (e.playable && e.score < bestScore) {
                    bestScore = e.score;
                    bestId = id;
                    bestFolder = e.folder;
                    bestMet = e.met;
                    bestHere = a;
                }
            }
            current = bestHere;
            _log += fmt::format("      {} keeps {}\n", _knobs[k].name,
                                current[k] < 0 ? std::string("its shipped value")
                                               : fmt::format("{}", _knobs[k].values[static_cast<std::size_t>(current[k])]));
        }
        // After a round that changes nothing, the next would only meet data already seen.
        if (current == start)
            break;
    }
    _log += fmt::format("best: candidate {:03}, {}, miss {:.3f}\n", bestId, Describe(_knobs, current), bestScore);

    // Only the first shard writes the proposal: the others took the same path to the same answer.
    if (_s.shard.k != 1)
        return 0;
    std::error_code ec;
    // This folder holds the copies of all shards. Once shard 1 has joined the last candidate, the
    // others have committed their parts of it and no longer play from theirs.
    fs::remove_all(_s.out / "work", ec);
    for (const char* side : {"before", "after"}) {
        fs::remove_all(_s.out / side, ec);
        fs::copy(std::string(side) == "before" ? shipped.folder : bestFolder, _s.out / side,
                 fs::copy_options::recursive, ec);
        if (ec) {
            std::fprintf(stderr, "trimline-sim: tune: %s cannot be written: %s\n", (_s.out / side).c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    std::vector<PatchedFile> files;
    if (!PatchData(_s.data, _knobs, current, files, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    // Cleared so that a file proposed by an earlier tune does not stay among the new ones.
    fs::remove_all(_s.out / "proposed", ec);
    nlohmann::ordered_json chosen = nlohmann::ordered_json::object();
    for (std::size_t k = 0; k < _knobs.size(); ++k)
        if (current[k] >= 0)
            chosen[_knobs[k].name] = _knobs[k].values[static_cast<std::size_t>(current[k])];
    std::string fault;
    bool ok = true;
    for (const PatchedFile& f : files) {
        if (f.before == f.after)
            continue;
        fs::create_directories((_s.out / "proposed" / f.file).parent_path(), ec);
        // After a first failure nothing more is written, so fault still holds the reason of that
        // failure.
        ok = ok && Engine::WriteFileAtomically(_s.out / "proposed" / f.file, f.after, &fault);
    }
    ok = ok && Engine::WriteFileAtomically(_s.out / "proposed.diff", DiffOf(files), &fault) &&
         Engine::WriteFileAtomically(_s.out / "chosen.json", chosen.dump(2) + "\n", &fault) &&
         Engine::WriteFileAtomically(_s.out / "search.txt", _log, &fault);
    if (!ok) {
        std::fprintf(stderr, "trimline-sim: tune: the proposal cannot be written in %s: %s\n", _s.out.c_str(),
                     fault.c_str());
        return 2;
    }
    if (!WriteComparison(_s.out / "before", _s.out / "after", _s.out / "index.html", &error)) {
        std::fprintf(stderr, "trimline-sim: tune: %s\n", error.c_str());
        return 2;
    }
    std::printf("trimline-sim: tune: %d candidates; best %s: %d of %zu targets met (before: %d); proposal in %s\n",
                next, Describe(_knobs, current).c_str(), bestMet, _targets.size(), shipped.met, _s.out.c_str());
    return 0;
}

}  // namespace

// Reads and checks the input before the first career, so a mistake in it ends the command early
// with status 1; status 2 is for an output folder that cannot be made. From there on the status is
// that of Go.
int Tune(const TuneSettings& s) {
    std::string error;
    auto profiles = LoadProfiles(s.profiles, error);
    if (!profiles) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    std::string targetsText;
    if (!ReadTargetsText(s.targets, targetsText, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    std::vector<Target> targets = *ParseTargets(targetsText, s.targets.string(), error);
    // Only the listed profiles are played, so a target for another one would have no careers to be
    // measured on.
    for (const Target& t : targets) {
        bool found = false;
        for (const Profile& p : *profiles)
            found = found || p.name == t.profile;
        if (!found) {
            std::fprintf(stderr, "trimline-sim: %s: target \"%s\" (field \"profile\"): no profile \"%s\" in %s\n",
                         s.targets.c_str(), t.name.c_str(), t.profile.c_str(), s.profiles.c_str());
            return 1;
        }
    }
    auto knobs = LoadKnobs(s.knobs, error);
    if (!knobs) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    // Every knob's fields are found in the shipped data before anything is played.
    std::vector<PatchedFile> files;
    if (!PatchData(s.data, *knobs, Assignment(knobs->size(), -1), files, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(s.out / "candidates", ec);
    if (ec) {
        std::fprintf(stderr, "trimline-sim: tune: %s cannot be made: %s\n", s.out.c_str(), ec.message().c_str());
        return 2;
    }
    Search search(s, std::move(*profiles), std::move(targets), std::move(targetsText), std::move(*knobs));
    return search.Go();
}

}  // namespace Sim
