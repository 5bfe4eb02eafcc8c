#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace Sim {

// The deepest nesting of lists and objects a JSON file of the tool may have; ours have three levels.
// Deeper text is refused before nlohmann builds it, so that nothing that walks the value (a dump, a
// copy) recurses without bound.
inline constexpr int kMaxJsonDepth = 32;

// Why a JSON text cannot be read: the line (from 1; 0 when unknown), where in the value ("profiles[0]
// .skill"; empty at the top) and what is wrong.
struct JsonFault {
    long line = 0;
    std::string field;
    std::string what;
};

// The line of each key and each list entry of a JSON text, by its place ("profiles[0].skill",
// "profiles[0]").
class JsonLines {
public:
    // 0 when the place is not in the text.
    long Of(const std::string& place) const;
    void Set(const std::string& place, long line) { _lines.emplace(place, line); }

private:
    std::unordered_map<std::string, long> _lines;
};

// Parses JSON that comes from outside: text nested deeper than kMaxJsonDepth, a number beyond the range
// of a double (1e400) and whatever nlohmann refuses (syntax, text that is not UTF-8) come back as a
// fault, with the line and the place, and nothing is thrown. `lines`, when given, is filled for every
// key and list entry.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, JsonFault& fault,
                                            JsonLines* lines = nullptr);

// A value as a message shows it: its JSON text cut to `max` characters ("[[[[[[[[..."); bytes that
// are not UTF-8 come out as U+FFFD.
std::string ShortJson(const nlohmann::json& value, std::size_t max = 40);

// Text as a message shows it, in quotes and cut to `max` characters.
std::string ShortText(std::string_view text, std::size_t max = 40);

// "FILE:LINE", or FILE where the line is not known.
std::string FilePlace(const std::string& file, long line);

// A designer's file whose top is an object with the list `key` of 1 to `max` records ("profiles"),
// parsed as ParseJsonText parses; nullopt with `error` naming the file and line when it is not that.
std::optional<nlohmann::json> ParseRecordListFile(std::string_view text, const std::string& file,
                                                  const std::string& key, std::size_t max, JsonLines& lines,
                                                  std::string& error);

// A fault of one record of a designer's list (a profile, a target, a knob), and the field it is in
// (empty for the record as a whole).
struct RecordFault : std::runtime_error {
    RecordFault(const std::string& what, std::string key = {}) : std::runtime_error(what), field(std::move(key)) {}
    std::string field;
};

// A record's name: 1 to 40 letters, digits, '_' or '-'.
bool IsRecordName(const std::string& s);

// The records of `list` (the file's list `key`), each read by `readOne`, which throws RecordFault or
// whatever nlohmann throws; a name used twice is refused. On a fault: nullopt, and `error` says
// "FILE:LINE: KIND \"NAME\" (field \"F\"): WHAT" (`at` turns a line into the file's place; the record is
// named by its name, or else its number from 1; the field is said only `withField`).
template <class T, class At, class ReadOne>
std::optional<std::vector<T>> ReadNamedRecords(const nlohmann::json& list, const std::string& key, const char* kind,
                                               const JsonLines& lines, const At& at, bool withField,
                                               const ReadOne& readOne, std::string& error) {
    std::vector<T> out;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string place = fmt::format("{}[{}]", key, i);
        try {
            T record = readOne(list[i]);
            if (!names.insert(record.name).second)
                throw RecordFault(fmt::format("\"name\" \"{}\" is used twice", record.name), "name");
            out.push_back(std::move(record));
        } catch (const std::exception& e) {
            // A RecordFault, or whatever nlohmann throws on a value the checks let through.
            const auto* f = dynamic_cast<const RecordFault*>(&e);
            const long line = f && !f->field.empty() && lines.Of(place + "." + f->field) > 0
                                  ? lines.Of(place + "." + f->field)
                                  : lines.Of(place);
            const bool named = list[i].is_object() && list[i].contains("name") && list[i].at("name").is_string() &&
                               IsRecordName(list[i].at("name").template get<std::string>());
            const std::string who = named ? fmt::format("{} \"{}\"", kind, list[i].at("name").template get<std::string>())
                                          : fmt::format("{} {}", kind, i + 1);
            const std::string field =
                withField && f && !f->field.empty() ? fmt::format(" (field \"{}\")", f->field) : "";
            error = fmt::format("{}: {}{}: {}", at(line), who, field, e.what());
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace Sim
