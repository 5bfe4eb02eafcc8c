/*
 * Gives the path tests a tolerant vector comparison, a short way to build a path through anchors,
 * and a conversion from a rotation to its three axes.
 */
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/paths/BezierPath.hpp"

namespace PathTest {

// Compares by straight-line distance, not per component, and a distance equal to the tolerance
// passes. A NaN coordinate fails, since the comparison with NaN is false.
inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    if (glm::length(actual - expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
           << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline Engine::BezierPath Through(const std::vector<glm::vec3>& anchors,
                                  float spacing = Engine::BezierPath::DefaultControlSpacing) {
    return Engine::BezierPath(anchors, spacing);
}

// The frame's axes in world space.
struct Axes {
    glm::vec3 x;
    glm::vec3 y;
    glm::vec3 z;
};

// Rotates the unit vectors, so an identity rotation returns the world axes unchanged.
inline Axes AxesOf(const glm::quat& rotation) {
    return {rotation * glm::vec3(1, 0, 0), rotation * glm::vec3(0, 1, 0), rotation * glm::vec3(0, 0, 1)};
}

}  // namespace PathTest
