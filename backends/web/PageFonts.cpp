/*
 * Splits a ':'-separated list of font paths into one display face, heavy faces and body faces,
 * judging each by its file name alone and keeping the list's order within each group.
 */
#include "backends/web/PageFonts.hpp"

#include <algorithm>
#include <cctype>

namespace Backends {

namespace {

// Folders, case and separators are dropped so that spellings compare equal:
// "/fonts/Cherry_Bomb-One.ttf" gives "cherrybombone.ttf".
std::string PlainName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    name.erase(
        std::remove_if(name.begin(), name.end(), [](char c) { return c == '-' || c == '_' || c == ' '; }),
        name.end());
    return name;
}

bool IsHeavyFace(std::string_view path) {
    return PlainName(path).find("black") != std::string::npos;
}

bool IsDisplayFace(std::string_view path) {
    const std::string name = PlainName(path);
    return name.find("cherrybomb") != std::string::npos || name.find("display") != std::string::npos;
}

}  // namespace

PageFonts PageFonts::FromList(std::string_view list) {
    PageFonts fonts;
    std::size_t from = 0;
    // The last path has no ':' after it, so its end is the list's size: for "a:b" the pass from 2
    // ends at 3, and from becomes 4, which ends the loop.
    while (from <= list.size()) {
        const std::size_t to = std::min(list.find(':', from), list.size());
        const std::string_view path = list.substr(from, to - from);
        if (!path.empty()) {
            // The first display face is the headings'; a second is only one more body font.
            if (fonts.display.empty() && IsDisplayFace(path))
                fonts.display = std::string(path);
            else if (IsHeavyFace(path))
                fonts.heavy.emplace_back(path);
            else
                fonts.body.emplace_back(path);
        }
        from = to + 1;
    }
    return fonts;
}

}  // namespace Backends
