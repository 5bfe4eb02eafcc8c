#include "tools/sim/report/JsonText.hpp"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/compat/FromChars.hpp"

#include <charconv>
#include <system_error>
#include <vector>

namespace Sim {

namespace {

// The most of a place a message shows: its keys come from the text and may be of any length.
constexpr std::size_t kShownPlace = 100;

// One list or object the scan is inside, with the place it has in the whole value.
struct Frame {
    bool list = false;
    long index = 0;   // in a list: the entry being read
    std::string key;  // in an object: the key last read
    std::string place;
};

std::string PlaceOfEntry(const Frame& frame) {
    if (frame.list) {
        return frame.place + "[" + std::to_string(frame.index) + "]";
    }
    return frame.place.empty() ? frame.key : frame.place + "." + frame.key;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first `max` bytes of a text, cut at a character's start so that the message stays UTF-8, with
// "..." when something was left off.
std::string Cut(std::string_view text, std::size_t max) {
    if (text.size() <= max) {
        return std::string(text);
    }
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "...";
}

// nlohmann's messages start "[json.exception.parse_error.101] parse error at line 1, column 2: "; the
// line is given separately, and what nlohmann last read is cut short.
std::string Reason(const std::string& message) {
    std::string what = message;
    if (const auto close = what.find("] ");
        what.starts_with("[json.exception.") && close != std::string::npos) {
        what = what.substr(close + 2);
    }
    if (const auto colon = what.find(": "); what.starts_with("parse error") && colon != std::string::npos) {
        what = what.substr(colon + 2);
    }
    if (const auto read = what.find("; last read: '"); read != std::string::npos) {
        const std::string token = what.substr(read + 14, what.size() - read - 15);
        what = what.substr(0, read) + "; last read: " + ShortText(token);
    }
    return Cut(what, 200);
}

long LineOf(std::string_view text, std::size_t offset) {
    long line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
        }
    }
    return line;
}

// One pass over the characters: the depth of every bracket and the range of every number, with the
// line and place of each, and of every key and list entry for `lines`. What is not JSON is left for
// nlohmann to refuse.
bool Scan(std::string_view text, JsonFault& fault, JsonLines* lines) {
    std::vector<Frame> stack;
    long line = 1;
    const auto place = [&]() -> std::string {
        return stack.empty() ? std::string() : PlaceOfEntry(stack.back());
    };
    const auto valueStarts = [&] {
        if (lines != nullptr && !stack.empty() && stack.back().list) {
            lines->Set(PlaceOfEntry(stack.back()), line);
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (IsSpace(c)) {
            continue;
        } else if (c == '"') {
            const std::size_t start = i + 1;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                } else if (text[i] == '\n') {
                    ++line;
                }
            }
            const std::string_view word = text.substr(start, std::min(i, text.size()) - start);
            std::size_t next = i + 1;
            while (next < text.size() && IsSpace(text[next]) && text[next] != '\n') {
                ++next;
            }
            if (!stack.empty() && !stack.back().list && next < text.size() && text[next] == ':') {
                stack.back().key = std::string(word);
                if (lines != nullptr) {
                    lines->Set(PlaceOfEntry(stack.back()), line);
                }
            } else {
                valueStarts();
            }
        } else if (c == '[' || c == '{') {
            valueStarts();
            if (stack.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
                // Named by the last key on the way in: the lists below it make the place as long as it is
                // deep.
                std::string where = place();
                const std::size_t key = where.rfind('.');
                where = where.substr(0, where.find('[', key == std::string::npos ? 0 : key));
                fault = {line, Cut(where, kShownPlace),
                         "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
                return false;
            }
            Frame frame;
            frame.list = c == '[';
            frame.place = place();
            stack.push_back(std::move(frame));
        } else if (c == ']' || c == '}') {
            if (!stack.empty()) {
                stack.pop_back();
            }
        } else if (c == ',') {
            if (!stack.empty() && stack.back().list) {
                ++stack.back().index;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            valueStarts();
            std::size_t end = i;
            while (end < text.size() &&
                   (text[end] == '-' || text[end] == '+' || text[end] == '.' || text[end] == 'e' ||
                    text[end] == 'E' || (text[end] >= '0' && text[end] <= '9'))) {
                ++end;
            }
            const std::string_view number = text.substr(i, end - i);
            double value = 0;
            const auto [ptr, ec] = Engine::Compat::FromChars(number.data(), number.data() + number.size(), value);
            if (ec == std::errc::result_out_of_range) {
                fault = {line, Cut(place(), kShownPlace),
                         "the number " + ShortText(number) + " is out of the range of a number"};
                return false;
            }
            (void)ptr;
            i = end - 1;
        } else if (c >= 'a' && c <= 'z') {
            valueStarts();
            while (i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z') {
                ++i;
            }
        }
    }
    return true;
}

}  // namespace

long JsonLines::Of(const std::string& place) const {
    const auto it = _lines.find(place);
    return it == _lines.end() ? 0 : it->second;
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, JsonFault& fault, JsonLines* lines) {
    if (!Scan(text, fault, lines)) {
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        fault = {LineOf(text, e.byte > 0 ? e.byte - 1 : 0), "", "not valid JSON: " + Reason(e.what())};
    } catch (const nlohmann::json::exception& e) {
        // out_of_range, type_error and the rest carry no place in the text.
        fault = {0, "", "not valid JSON: " + Reason(e.what())};
    }
    return std::nullopt;
}

std::string ShortJson(const nlohmann::json& value, std::size_t max) {
    return Cut(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), max);
}

std::string ShortText(std::string_view text, std::size_t max) {
    return "\"" + Cut(text, max) + "\"";
}

bool IsRecordName(const std::string& s) {
    if (s.empty() || s.size() > 40)
        return false;
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

std::string FilePlace(const std::string& file, long line) {
    return line > 0 ? fmt::format("{}:{}", file, line) : file;
}

std::optional<nlohmann::json> ParseRecordListFile(std::string_view text, const std::string& file,
                                                  const std::string& key, std::size_t max, JsonLines& lines,
                                                  std::string& error) {
    JsonFault fault;
    std::optional<nlohmann::json> parsed = ParseJsonText(text, fault, &lines);
    if (!parsed) {
        error = fmt::format("{}: {}{}", FilePlace(file, fault.line),
                            fault.field.empty() ? "" : "at " + fault.field + ": ", fault.what);
        return std::nullopt;
    }
    const nlohmann::json& root = *parsed;
    if (!root.is_object() || !root.contains(key) || !root.at(key).is_array() || root.at(key).empty() ||
        root.at(key).size() > max) {
        error = fmt::format("{}: \"{}\" must be a list of 1 to {} {}", FilePlace(file, lines.Of(key)), key, max, key);
        return std::nullopt;
    }
    return parsed;
}

}  // namespace Sim
