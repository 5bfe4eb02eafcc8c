/*
 * Builds collision volumes in world space and tells whether two of them share a point. The
 * factories take absolute sizes and build unit axes, and the pair tests rely on both without
 * checking again. Overlaps orders a pair by kind and passes it to one of six tests: round shapes
 * compare squared distances, which avoids square roots, while box pairs look for an axis that
 * separates them.
 */
#include "engine/physics/Shapes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine::Physics {

namespace {

// Slack for the separating-axis tests of nearly parallel box edges, whose cross products are close to
// zero: it keeps rounding from separating boxes that touch.
constexpr float kAxisSlack = 1e-6f;

// Projects the offset on each box axis and sums the squares of what sticks out past the half size,
// so a point inside gives 0. With half sizes of 1, a point at 3, 0.5 and -2 along the axes exceeds
// by 2 and 1, which gives 4 + 1 = 5.
float DistanceSquaredToBox(const glm::vec3& point, const WorldShape& box) {
    const glm::vec3 d = point - box.center;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float along = glm::dot(d, box.axes[i]);
        const float excess = std::abs(along) - box.halfSize[i];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
    const glm::vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool SphereBox(const WorldShape& sphere, const WorldShape& box) {
    return DistanceSquaredToBox(sphere.center, box) <= sphere.radius * sphere.radius;
}

// Separating axes of two oriented boxes: the three face normals of each and the nine edge crosses.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    glm::mat3 r, absR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cosine between axis i of a and axis j of b. The table lets the tests below run on
            // numbers in the frame of a, without building an axis vector.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kAxisSlack;
        }
    const glm::vec3 d = b.center - a.center;
    const glm::vec3 t(glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2]));
    const glm::vec3& ea = a.halfSize;
    const glm::vec3& eb = b.halfSize;

    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra + eb[j])
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is the cross product of edge i of a and edge j of b. It is perpendicular to
            // both edges, so neither adds to its own box's shadow and only the other two sizes
            // count. The axis need not be of unit length, as its length scales both sides of the
            // comparison alike.
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(tl) > ra + rb)
                return false;
        }
    }
    return true;
}

bool CircleCircle(const WorldShape& a, const WorldShape& b) {
    const glm::vec2 d = glm::vec2(a.center) - glm::vec2(b.center);
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool CircleBox2D(const WorldShape& circle, const WorldShape& box) {
    const glm::vec2 d = glm::vec2(circle.center) - glm::vec2(box.center);
    float sum = 0.0f;
    for (int i = 0; i < 2; ++i) {
        const float excess = std::abs(glm::dot(d, glm::vec2(box.axes[i]))) - box.halfSize[i];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum <= circle.radius * circle.radius;
}

// Separating axes of two rectangles: the two edge normals of each.
bool Box2DBox2D(const WorldShape& a, const WorldShape& b) {
    const glm::vec2 d = glm::vec2(b.center) - glm::vec2(a.center);
    const WorldShape* boxes[2] = {&a, &b};
    for (const WorldShape* owner : boxes)
        for (int k = 0; k < 2; ++k) {
            const glm::vec2 axis(owner->axes[k]);
            float reach = 0.0f;
            for (const WorldShape* s : boxes)
                for (int m = 0; m < 2; ++m)
                    reach += s->halfSize[m] * std::abs(glm::dot(axis, glm::vec2(s->axes[m])));
            // The slack is a share of the reach, so it scales with the rectangles instead of
            // swamping small ones.
            if (std::abs(glm::dot(d, axis)) > reach + kAxisSlack * reach)
                return false;
        }
    return true;
}

}  // namespace

bool Aabb::IsFinite() const {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(min[i]) || !std::isfinite(max[i]))
            return false;
    return true;
}

WorldShape WorldShape::Sphere(const glm::vec3& center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = std::abs(radius);
    return s;
}

WorldShape WorldShape::Box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfSize) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    // Normalised first because the box tests take dot products with these axes as distances, which
    // holds only for unit axes.
    s.axes = glm::mat3_cast(glm::normalize(rotation));
    s.halfSize = glm::abs(halfSize);
    return s;
}

WorldShape WorldShape::Circle(const glm::vec2& center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Circle;
    s.center = glm::vec3(center, 0.0f);
    s.radius = std::abs(radius);
    return s;
}

WorldShape WorldShape::Box2D(const glm::vec2& center, float angle, const glm::vec2& halfSize) {
    WorldShape s;
    s.kind = ShapeKind::Box2D;
    s.center = glm::vec3(center, 0.0f);
    const float c = std::cos(angle), n = std::sin(angle);
    s.axes = glm::mat3(glm::vec3(c, n, 0.0f), glm::vec3(-n, c, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    // A zero third size keeps Bounds flat in z, although it adds up all three axes.
    s.halfSize = glm::vec3(glm::abs(halfSize), 0.0f);
    return s;
}

Aabb WorldShape::Bounds() const {
    glm::vec3 reach(0.0f);
    switch (kind) {
        case ShapeKind::Sphere:
            reach = glm::vec3(radius);
            break;
        case ShapeKind::Circle:
            reach = glm::vec3(radius, radius, 0.0f);
            break;
        case ShapeKind::Box:
        case ShapeKind::Box2D:
            // Each axis adds its absolute components times its half size. A 2D box with half sizes
            // 2 and 1 turned by 90 degrees reaches (0, 2) + (1, 0) = (1, 2).
            for (int i = 0; i < 3; ++i)
                reach += glm::abs(axes[i]) * halfSize[i];
            break;
    }
    return {center - reach, center + reach};
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    // Must come before the ordering by kind: the switch takes any partner of a sphere that is not
    // a sphere for a box, so a circle would reach the wrong test.
    if (a.Is2D() != b.Is2D())
        return false;
    const WorldShape* p = &a;
    const WorldShape* q = &b;
    // The round shape of a mixed pair goes first.
    if (p->kind > q->kind)
        std::swap(p, q);
    switch (p->kind) {
        case ShapeKind::Sphere:
            return q->kind == ShapeKind::Sphere ? SphereSphere(*p, *q) : SphereBox(*p, *q);
        case ShapeKind::Box:
            return BoxBox(*p, *q);
        case ShapeKind::Circle:
            return q->kind == ShapeKind::Circle ? CircleCircle(*p, *q) : CircleBox2D(*p, *q);
        case ShapeKind::Box2D:
            return Box2DBox2D(*p, *q);
    }
    return false;
}

}  // namespace Engine::Physics
