#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Backends {

// The fonts the page fetched, as its --fonts option lists them (':'-separated paths in the page's file
// system): the heading face among them (Cherry Bomb, or a file named as a display face) and the heavy
// faces of headings (a file named as a black weight) apart, the others the body chain in their order.
struct PageFonts {
    std::vector<std::string> body;
    std::string display;
    // Heavy faces of headings (files named "...-Black..."), in their order.
    std::vector<std::string> heavy;

    static PageFonts FromList(std::string_view list);
};

}  // namespace Backends
