/*
 * Draws an icon made of simple shapes into a square bitmap of one coverage byte per pixel, top row
 * first. Draw places each pixel's centre in a space from -1 to 1 with y up, asks Distance how far
 * it lies from a part's edge, negative inside, and turns that into coverage. Parts apply in the
 * icon's order, so a cut removes only what earlier parts drew.
 */
#include "backends/gl/IconRasterizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Backends {

namespace {

using Part = Engine::UiStyle::IconPart;

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a, ap = p - a;
    const float len = glm::dot(ab, ab);
    // A segment of no length would divide by zero; t = 0 measures to its one point instead.
    const float t = len > 0.0f ? std::clamp(glm::dot(ap, ab) / len, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

// Distance to the edge of a polygon, negative inside it (by the even-odd rule).
float PolygonDistance(const std::vector<glm::vec2>& v, glm::vec2 p) {
    float d = std::numeric_limits<float>::max();
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, SegmentDistance(p, v[j], v[i]));
        // Each edge crossed by a ray going right from p flips inside. The first test also rules
        // out level edges, which would divide by zero below.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

float RoundedRectDistance(glm::vec2 lo, glm::vec2 hi, float radius, glm::vec2 p) {
    const glm::vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // The radius is capped at half the shorter side, where the corners meet.
    const float r = std::min(radius, std::min(half.x, half.y));
    const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float ArcDistance(const Part& part, glm::vec2 p) {
    const glm::vec2 c = part.points[0];
    const float sweep = part.degrees.y - part.degrees.x;
    const float ring = std::abs(glm::length(p - c) - part.radius);
    if (std::abs(sweep) >= 360.0f)
        return ring;
    const float from = glm::radians(std::min(part.degrees.x, part.degrees.y));
    const float span = glm::radians(std::abs(sweep));
    float rel = std::atan2(p.y - c.y, p.x - c.x) - from;
    const float turn = glm::radians(360.0f);
    // Brings rel into one turn from the arc's start. For an arc from 90 to 270 degrees, a point at
    // -135 gives -225, which becomes 135 and lies within the span of 180.
    rel -= turn * std::floor(rel / turn);
    if (rel <= span)
        return ring;
    // Past the sweep the nearer end point counts, which rounds the stroke's ends.
    const auto end = [&](float a) { return c + part.radius * glm::vec2(std::cos(a), std::sin(a)); };
    return std::min(glm::length(p - end(from)), glm::length(p - end(from + span)));
}

}  // namespace

float IconRasterizer::Distance(const Part& part, glm::vec2 p) {
    float d = std::numeric_limits<float>::max();
    // Too few points give the largest distance, so Draw gets no coverage from the part.
    if (part.points.empty() || (part.kind == Part::Kind::Rect && part.points.size() < 2))
        return d;
    switch (part.kind) {
        case Part::Kind::Circle:
            d = glm::length(p - part.points[0]) - part.radius;
            break;
        case Part::Kind::Arc:
            return ArcDistance(part, p) - part.stroke * 0.5f;
        case Part::Kind::Rect:
            d = RoundedRectDistance(part.points[0], part.points[1], part.radius, p);
            break;
        case Part::Kind::Polygon:
            d = PolygonDistance(part.points, p);
            break;
        case Part::Kind::Line:
            for (std::size_t i = 1; i < part.points.size(); ++i)
                d = std::min(d, SegmentDistance(p, part.points[i - 1], part.points[i]));
            return d - part.stroke * 0.5f;
    }
    // A stroke covers half its width on both sides of the edge; without one the shape is filled.
    return part.stroke > 0.0f ? std::abs(d) - part.stroke * 0.5f : d;
}

std::vector<std::uint8_t> IconRasterizer::Draw(const Engine::UiStyle::Icon& icon, int pixels) {
    pixels = std::max(pixels, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels), 0);
    const float step = 2.0f / static_cast<float>(pixels);
    for (int row = 0; row < pixels; ++row) {
        // With 4 pixels step is 0.5, and the rows' centres lie at 0.75, 0.25, -0.25 and -0.75.
        const float y = 1.0f - (static_cast<float>(row) + 0.5f) * step;
        for (int column = 0; column < pixels; ++column) {
            const glm::vec2 p{-1.0f + (static_cast<float>(column) + 0.5f) * step, y};
            float cover = 0.0f;
            for (const Part& part : icon) {
                // A pixel's worth of fading edge: half covered where the edge runs through its centre.
                const float c = std::clamp(0.5f - Distance(part, p) / step, 0.0f, 1.0f);
                cover = part.cut ? std::min(cover, 1.0f - c) : std::max(cover, c);
            }
            out[static_cast<std::size_t>(row * pixels + column)] =
                static_cast<std::uint8_t>(std::lround(cover * 255.0f));
        }
    }
    return out;
}

}  // namespace Backends
