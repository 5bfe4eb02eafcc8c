#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/UiStyle.hpp"

namespace Backends {

// Draws a style's icon (circles, arcs, rounded rectangles, polygons and lines in the icon's square) into
// a square coverage bitmap, each pixel covered as much as the shapes cover it, so the edges come out
// smooth at any size. The bitmap is `pixels` wide and high, its top row first, as the glyph atlas keeps
// its pictures.
class IconRasterizer {
public:
    static std::vector<std::uint8_t> Draw(const Engine::UiStyle::Icon& icon, int pixels);
    // How far the point `p` of the icon's square lies outside `part` (negative inside).
    static float Distance(const Engine::UiStyle::IconPart& part, glm::vec2 p);
};

}  // namespace Backends
