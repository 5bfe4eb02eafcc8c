#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A stretch of label text drawn one way: in its own colour (or the label's when none) and belonging to
// a link (or not, when `link` is empty).
struct TextRun {
    std::string text;
    std::optional<glm::vec4> color;
    std::string link;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into runs. Understood tags:
//   <#RGB> <#RGBA> <#RRGGBB> <#RRGGBBAA>, <color=#...> (also quoted, or one of black blue green orange purple
//   red white yellow) ... </color>       colour, nested colours restore the outer one when closed
//   <link=ID> or <link="ID"> ... </link>  link with identifier ID (not empty), nested links likewise;
//                                         a quoted ID may hold blanks and '>'
// Tag names are case-insensitive. Anything else between < and > (other tags, bad colours, a closing
// tag with nothing open, a < without its >) is kept as text, and so are character entities such as
// "&amp;": they are shown as written. Tags left open run to the end of the text.
void ParseRichText(std::string_view text, std::vector<TextRun>& runs);

// The text of the runs without any markup.
std::string RunsToPlainText(const std::vector<TextRun>& runs);

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA"; false for anything else.
bool ParseHexColor(std::string_view text, glm::vec4& color);

}  // namespace Engine
