#include "backends/gl/GlyphHinter.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Backends {

namespace {

// A stretch is flat when it climbs at most this much per unit across (about 7 degrees), and counts as
// an edge from this many pixels long; a curve's extreme is flat when its tangents climb at most half.
constexpr float kFlatSlope = 0.12f;
constexpr float kTangentSlope = 0.5f;
constexpr float kShortestEdge = 0.35f;
// The thickest stroke looked for, in pixels per pixel of the font size (heavy display faces reach a
// fifth of the em).
constexpr float kThickestStroke = 0.3f;
// How far outside a zone an edge may lie and still be lined up with it.
constexpr float kZoneSlack = 0.3f;

bool Flat(glm::vec2 d, float slope) {
    return std::abs(d.x) > 1e-6f && std::abs(d.y) <= slope * std::abs(d.x);
}

float SignedArea(const GlyphOutline& outline) {
    // The control polygon's area: its sign is the contours' turning, as the curves' own would be.
    float area = 0.0f;
    glm::vec2 start{0.0f}, last{0.0f};
    const auto add = [&](glm::vec2 a, glm::vec2 b) { area += a.x * b.y - b.x * a.y; };
    for (const GlyphOutline::Vertex& v : outline.vertices) {
        switch (v.step) {
            case GlyphOutline::Step::Move:
                add(last, start);
                start = last = v.to;
                continue;
            case GlyphOutline::Step::Line:
                break;
            case GlyphOutline::Step::Quad:
                add(last, v.c1);
                last = v.c1;
                break;
            case GlyphOutline::Step::Cubic:
                add(last, v.c1);
                add(v.c1, v.c2);
                last = v.c2;
                break;
        }
        add(last, v.to);
        last = v.to;
    }
    add(last, start);
    return area * 0.5f;
}

struct Zone {
    float low, high;  // the heights it gathers
    float target;     // where its flat edges go
    float overshootTarget;
    float flat;
    float overshoot;
};

// `up`: the zone goes to the row above unless it is within a tenth of a pixel of the one below, as
// hinted fonts place their x-height (lower case then reads a little larger, as it does at large sizes);
// otherwise to the nearest.
std::optional<Zone> MakeZone(const GlyphZones::Zone& z, bool isBaseline, bool up = false) {
    if (!isBaseline && z.flat == 0.0f && z.overshoot == 0.0f)
        return std::nullopt;
    const float target = up ? std::ceil(z.flat - 0.1f) : std::round(z.flat);
    const float over = z.overshoot - z.flat;
    // An overshoot under half a pixel is dropped: round letters end on the same row as flat ones.
    return Zone{std::min(z.flat, z.overshoot) - kZoneSlack,
                std::max(z.flat, z.overshoot) + kZoneSlack,
                target,
                target + std::round(over),
                z.flat,
                z.overshoot};
}

// A stroke's thickness in light hinting: kept, except that a thin one (under three pixels) is moved off
// the fractions that leave a faint row beside it, and none is thinner than most of a pixel.
float Thickness(float width) {
    if (width >= 3.0f)
        return std::round(width);
    width = std::max(width, 0.875f);
    const float whole = std::floor(width), part = width - whole;
    if (part < 10.0f / 64.0f)
        return width;
    if (part < 0.5f)
        return whole + 10.0f / 64.0f;
    if (part < 54.0f / 64.0f)
        return whole + 54.0f / 64.0f;
    return width;
}

}  // namespace

std::vector<GlyphHinter::Edge> GlyphHinter::Edges(const GlyphOutline& outline) {
    // Travelling along a contour, the ink lies to the right when the contours turn clockwise
    // (TrueType's way) and to the left otherwise (PostScript's): a flat stretch heading right is the
    // top of a stroke in the one and the bottom in the other.
    const bool clockwise = SignedArea(outline) < 0.0f;
    std::vector<Edge> edges;
    const auto add = [&](float y, float xa, float xb, float heading) {
        edges.push_back({y, std::min(xa, xb), std::max(xa, xb), (heading > 0.0f) == clockwise});
    };
    const std::vector<GlyphOutline::Vertex>& v = outline.vertices;
    for (std::size_t begin = 0; begin < v.size();) {
        std::size_t end = begin + 1;
        while (end < v.size() && v[end].step != GlyphOutline::Step::Move)
            ++end;
        // The contour's segments begin..end-1 run from v[i-1].to to v[i].to (the first from the move);
        // it closes back to the move's point with a line when it does not end there.
        const std::size_t count = end - begin - 1;
        const auto from = [&](std::size_t i) { return v[i - 1].to; };
        const auto tangentIn = [&](std::size_t i) {
            switch (v[i].step) {
                case GlyphOutline::Step::Quad:
                    return v[i].to - v[i].c1;
                case GlyphOutline::Step::Cubic:
                    return v[i].to - v[i].c2;
                default:
                    return v[i].to - from(i);
            }
        };
        const auto tangentOut = [&](std::size_t i) {
            switch (v[i].step) {
                case GlyphOutline::Step::Quad:
                case GlyphOutline::Step::Cubic:
                    return v[i].c1 - from(i);
                default:
                    return v[i].to - from(i);
            }
        };
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = begin + 1 + k;
            const glm::vec2 a = from(i), b = v[i].to;
            if (v[i].step == GlyphOutline::Step::Line) {
                if (Flat(b - a, kFlatSlope) && std::abs(b.x - a.x) >= kShortestEdge)
                    add((a.y + b.y) * 0.5f, a.x, b.x, b.x - a.x);
            }
            // A curve's extreme at its end: coming in and going on flat, the same way.
            const std::size_t next = k + 1 < count ? i + 1 : begin + 1;
            if (count < 2 ||
                (v[i].step == GlyphOutline::Step::Line && v[next].step == GlyphOutline::Step::Line))
                continue;
            const glm::vec2 in = tangentIn(i), out = tangentOut(next);
            if (Flat(in, kTangentSlope) && Flat(out, kTangentSlope) && (in.x > 0.0f) == (out.x > 0.0f) &&
                std::abs(in.x) + std::abs(out.x) >= kShortestEdge)
                add(b.y, b.x - in.x * 0.5f, b.x + out.x * 0.5f, in.x);
        }
        begin = end;
    }
    return edges;
}

std::vector<float> GlyphHinter::Targets(const std::vector<Edge>& edges, const GlyphZones& zones,
                                        float pixels) {
    std::vector<std::optional<float>> target(edges.size());
    const std::optional<Zone> baseline = MakeZone(zones.baseline, true);
    const std::optional<Zone> tops[] = {MakeZone(zones.xHeight, false, true),
                                        MakeZone(zones.capHeight, false)};
    // Edges at the font's heights first: the bottoms of strokes at the baseline, their tops at the
    // x-height or the cap height.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const auto snap = [&](const std::optional<Zone>& z) {
            if (!z || target[i] || e.y < z->low || e.y > z->high)
                return;
            const bool beyond = std::abs(e.y - z->flat) > std::abs(z->overshoot - z->flat) * 0.5f &&
                                (e.y - z->flat) * (z->overshoot - z->flat) > 0.0f;
            target[i] = beyond ? z->overshootTarget : z->target;
        };
        if (e.top) {
            for (const std::optional<Zone>& z : tops)
                snap(z);
        } else {
            snap(baseline);
        }
    }
    // Then the strokes: each bottom edge with the nearest top edge above it that overlaps it, at most
    // a stroke's thickness away. Its thickness is kept, only nudged off the fractions that smear it
    // most (see Thickness); it is lined up with its edge that is already placed, else its lower edge
    // goes to the row boundary nearest to where its middle leaves it.
    const float thickest = kThickestStroke * pixels;
    for (std::size_t b = 0; b < edges.size(); ++b) {
        if (edges[b].top)
            continue;
        std::optional<std::size_t> best;
        for (std::size_t t = 0; t < edges.size(); ++t) {
            const Edge &bottom = edges[b], &top = edges[t];
            if (!top.top || top.y <= bottom.y || top.y - bottom.y > thickest)
                continue;
            if (std::min(bottom.x1, top.x1) - std::max(bottom.x0, top.x0) <= 0.0f)
                continue;
            if (!best || top.y < edges[*best].y)
                best = t;
        }
        if (!best)
            continue;
        const std::size_t t = *best;
        const float width = Thickness(edges[t].y - edges[b].y);
        if (target[b] && !target[t]) {
            target[t] = *target[b] + width;
        } else if (target[t] && !target[b]) {
            target[b] = *target[t] - width;
        } else if (!target[b] && !target[t]) {
            target[b] = std::round((edges[b].y + edges[t].y - width) * 0.5f);
            target[t] = *target[b] + width;
        }
    }
    // Edges of no stroke (a lone serif, the end of an arch) go to the nearest row.
    std::vector<float> result(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        result[i] = target[i] ? *target[i] : std::round(edges[i].y);
    return result;
}

void GlyphHinter::Hint(GlyphOutline& outline, const GlyphZones& zones, float pixels) {
    const std::vector<Edge> edges = Edges(outline);
    if (edges.empty())
        return;
    const std::vector<float> targets = Targets(edges, zones, pixels);
    // The moves as a map of heights, lowest first; an edge that would cross one below it on the way
    // is left out, so that the map never turns anything upside down.
    std::vector<std::pair<float, float>> anchors;
    for (std::size_t i = 0; i < edges.size(); ++i)
        anchors.emplace_back(edges[i].y, targets[i]);
    std::sort(anchors.begin(), anchors.end());
    std::vector<std::pair<float, float>> kept;
    for (const auto& a : anchors) {
        if (!kept.empty() && (a.first - kept.back().first < 1e-4f || a.second < kept.back().second))
            continue;
        kept.push_back(a);
    }
    const auto map = [&](float y) {
        if (y <= kept.front().first)
            return y + kept.front().second - kept.front().first;
        if (y >= kept.back().first)
            return y + kept.back().second - kept.back().first;
        const auto above = std::lower_bound(kept.begin(), kept.end(), std::make_pair(y, -1e30f));
        const auto below = above - 1;
        const float t = (y - below->first) / (above->first - below->first);
        return below->second + (above->second - below->second) * t;
    };
    for (GlyphOutline::Vertex& v : outline.vertices) {
        v.to.y = map(v.to.y);
        v.c1.y = map(v.c1.y);
        v.c2.y = map(v.c2.y);
    }
}

}  // namespace Backends
