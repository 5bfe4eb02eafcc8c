#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace Backends {

// A glyph's outline in pixels (y up), as the font gives it: contours of lines and quadratic or cubic
// curves.
struct GlyphOutline {
    enum class Step { Move, Line, Quad, Cubic };
    struct Vertex {
        Step step = Step::Move;
        glm::vec2 to{0.0f};
        glm::vec2 c1{0.0f};  // the control point of a quadratic curve, the first of a cubic one
        glm::vec2 c2{0.0f};  // the second control point of a cubic curve
    };
    std::vector<Vertex> vertices;
};

// The heights a font's letters line up at, in pixels (y up): each zone is the flat height and the
// height round letters overshoot it to ("x" and "o" tops). A zone whose flat and overshoot are both
// 0 is not used (a font without Latin letters).
struct GlyphZones {
    struct Zone {
        float flat = 0.0f;
        float overshoot = 0.0f;
    };
    Zone baseline;  // flat at 0, the overshoot below it
    Zone xHeight;
    Zone capHeight;
};

// Light hinting, vertical only, in the way FreeType's light hinting does it: the horizontal edges of a
// glyph's strokes (the bars of an "e" or an "H", the tops and bottoms of round letters, the strokes of
// Chinese characters) are moved to whole pixels, so that they are drawn crisp rather than smeared over
// two rows. A stroke keeps a whole number of pixels' thickness, at least one; edges at the font's
// baseline, x-height and cap height go to the same row in every letter, with round letters' overshoot
// dropped while it is under half a pixel. Every point between two moved edges moves in proportion;
// nothing moves sideways, so advances and the layout stay as they are.
class GlyphHinter {
public:
    struct Edge {
        float y = 0.0f;
        float x0 = 0.0f, x1 = 0.0f;
        bool top = false;  // ink below it (the top of a stroke), else above it
    };

    // `pixels`: the font size, in pixels to the em.
    static void Hint(GlyphOutline& outline, const GlyphZones& zones, float pixels);
    // The outline's horizontal edges: straight flat stretches and the flat extremes of curves.
    static std::vector<Edge> Edges(const GlyphOutline& outline);
    // Where each of `edges` goes (in the same order).
    static std::vector<float> Targets(const std::vector<Edge>& edges, const GlyphZones& zones, float pixels);
};

}  // namespace Backends
