/*
 * Turns label text with inline colour and link tags into runs, in one pass from left to right.
 * Plain characters gather in a buffer while two stacks hold the open colours and links; a
 * recognised tag first sends the buffer out as a run under the current tops of the stacks, then
 * pushes or pops. Reading a tag only reports an action, and a '<' that yields none is kept as an
 * ordinary character. Open links are views into the source until a run copies them, so the source
 * must stay unchanged during the parse.
 */
#include "engine/ui/TextRun.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace Engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only `s` is lowered, so `prefix` must already be in lower case or its capitals never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

bool EqualsNoCase(std::string_view s, std::string_view lower) {
    return s.size() == lower.size() && StartsWithNoCase(s, lower);
}

// Strips one pair of equal quotes. The size check keeps a lone quote from counting as both the
// opening and the closing one.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool NamedColor(std::string_view name, glm::vec4& color) {
    struct Named {
        std::string_view name;
        glm::vec4 color;
    };
    static const std::array<Named, 8> table{{
        {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
        {"orange", {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
        {"purple", {160.0f / 255.0f, 32.0f / 255.0f, 240.0f / 255.0f, 1.0f}},
        {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
    }};
    for (const Named& n : table)
        if (EqualsNoCase(name, n.name)) {
            color = n.color;
            return true;
        }
    return false;
}

struct TagAction {
    enum class Kind { None, PushColor, PopColor, PushLink, PopLink };
    Kind kind = Kind::None;
    glm::vec4 color{1.0f};
    std::string_view link;
};

// Decides what a tag does without touching the stacks. A bad value or a closing tag with nothing
// open leaves the kind at None. The two counts are what guarantee that the caller's pop_back never
// meets an empty stack.
TagAction ReadTag(std::string_view tag, std::size_t openColors, std::size_t openLinks) {
    using Kind = TagAction::Kind;
    TagAction a;
    if (!tag.empty() && tag.front() == '#') {
        if (ParseHexColor(tag, a.color))
            a.kind = Kind::PushColor;
    } else if (StartsWithNoCase(tag, "color=")) {
        const std::string_view value = Unquote(tag.substr(6));
        // ParseHexColor writes its result only on success, so a failed try leaves the colour as it
        // was for the name lookup.
        if (ParseHexColor(value, a.color) || NamedColor(value, a.color))
            a.kind = Kind::PushColor;
    } else if (EqualsNoCase(tag, "/color")) {
        if (openColors > 0)
            a.kind = Kind::PopColor;
    } else if (StartsWithNoCase(tag, "link=")) {
        a.link = Unquote(tag.substr(5));
        if (!a.link.empty())
            a.kind = Kind::PushLink;
    } else if (EqualsNoCase(tag, "/link")) {
        if (openLinks > 0)
            a.kind = Kind::PopLink;
    }
    return a;
}

// The '>' that closes the tag opening at text[open]. A quoted link identifier may hold '>' and blanks:
// its tag closes at the '>' right after the closing quote.
std::size_t TagEnd(std::string_view text, std::size_t open) {
    const std::string_view rest = text.substr(open + 1);
    if (StartsWithNoCase(rest, "link=") && rest.size() > 5 && (rest[5] == '"' || rest[5] == '\'')) {
        // The '<' is at open, the five bytes of "link=" follow and the quote is at open + 6, so
        // the identifier starts at open + 7.
        const std::size_t quote = text.find(rest[5], open + 7);
        if (quote != std::string_view::npos && quote + 1 < text.size() && text[quote + 1] == '>')
            return quote + 1;
    }
    return text.find('>', open + 1);
}

}  // namespace

bool ParseHexColor(std::string_view text, glm::vec4& color) {
    if (text.empty() || text.front() != '#')
        return false;
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    const bool shortForm = n <= 4;
    // Three or six digits fill only red, green and blue; alpha then keeps the 1 that `c` starts
    // with.
    const std::size_t channels = shortForm ? n : n / 2;
    glm::vec4 c{1.0f};
    for (std::size_t i = 0; i < channels; ++i) {
        int value;
        if (shortForm) {
            const int d = HexDigit(digits[i]);
            if (d < 0)
                return false;
            // Doubles the digit, since d * 17 is d * 16 + d: F gives 255 and 8 gives 136, the same
            // as FF and 88 in the long form.
            value = d * 17;
        } else {
            const int hi = HexDigit(digits[2 * i]), lo = HexDigit(digits[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value = hi * 16 + lo;
        }
        c[static_cast<glm::length_t>(i)] = static_cast<float>(value) / 255.0f;
    }
    color = c;
    return true;
}

void ParseRichText(std::string_view text, std::vector<TextRun>& runs) {
    // The runs are emptied before the text is read, so `text` must not point into one of them.
    runs.clear();
    std::vector<glm::vec4> colors;
    std::vector<std::string_view> links;
    std::string pending;

    const auto flush = [&] {
        if (pending.empty())
            return;
        std::optional<glm::vec4> color;
        if (!colors.empty())
            color = colors.back();
        const std::string_view link = links.empty() ? std::string_view() : links.back();
        // Neighbours with the same colour and link are joined, so a colour opened and closed with
        // no text inside does not split a run.
        if (!runs.empty() && runs.back().color == color && runs.back().link == link) {
            runs.back().text += pending;
        } else {
            runs.push_back(TextRun{std::move(pending), color, std::string(link)});
        }
        // After the move the string's content is unspecified, so it is cleared before it gathers
        // text again.
        pending.clear();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = TagEnd(text, i);
            if (close != std::string_view::npos) {
                const TagAction a = ReadTag(text.substr(i + 1, close - i - 1), colors.size(), links.size());
                if (a.kind != TagAction::Kind::None) {
                    // The gathered text belongs to the stacks as they stood before this tag, so it
                    // must go out before they change.
                    flush();
                    switch (a.kind) {
                        case TagAction::Kind::PushColor:
                            colors.push_back(a.color);
                            break;
                        case TagAction::Kind::PopColor:
                            colors.pop_back();
                            break;
                        case TagAction::Kind::PushLink:
                            links.push_back(a.link);
                            break;
                        case TagAction::Kind::PopLink:
                            links.pop_back();
                            break;
                        case TagAction::Kind::None:
                            break;
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        // Not markup: the character stands as written (a later '<' may still open a tag).
        pending += text[i];
        ++i;
    }
    // Text after the last tag is still waiting in the buffer and would be lost without this.
    flush();
}

std::string RunsToPlainText(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs)
        out += r.text;
    return out;
}

}  // namespace Engine
