#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

}  // namespace Sim
