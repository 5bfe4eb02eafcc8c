/*
 * Eases a component's transform after a target once per frame, in LateUpdate, scaling every easing
 * step by the frame's delta time. The two interpolation helpers clamp their fraction, so a long
 * frame lands on the goal instead of passing it. Position is settled first, because the look
 * rotation is measured from the new place.
 */
#include "game/player/SmoothFollow.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel::Game::Player {

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float LerpAngle(float a, float b, float t) {
    // fmod keeps the sign of its input, so the next two lines bring the difference into (-180,
    // 180]. From 350 to 10, -340 becomes 20, and a full step returns 370, which is not wrapped
    // back.
    float delta = std::fmod(b - a, 360.0f);
    if (delta < 0.0f) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * std::clamp(t, 0.0f, 1.0f);
}

void SmoothFollow::DescribeFields(Engine::FieldVisitor& f) {
    f("target", target);
    f("distance", distance, Engine::Range(0.0f, 1000.0f));
    f("horizontal", horizontal, Engine::Range(-1000.0f, 1000.0f));
    f("height", height, Engine::Range(-1000.0f, 1000.0f));
    f("heightDamping", heightDamping, Engine::Range(0.0f, 1000.0f));
    f("rotationDamping", rotationDamping, Engine::Range(0.0f, 1000.0f));
    f("lookAtSpeed", lookAtSpeed, Engine::Range(0.0f, 1000.0f));
}

void SmoothFollow::LateUpdate() {
    if (!target) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    const Engine::Transform& t = target->GetTransform();
    Engine::Transform& self = GetTransform();
    const glm::vec3 targetPosition = t.GetPosition();
    const glm::vec3 cameraPosition = self.GetPosition();

    const float x = Lerp(cameraPosition.x, targetPosition.x + horizontal, heightDamping * dt);
    const float yaw = LerpAngle(self.GetEulerAngles().y, t.GetEulerAngles().y, rotationDamping * dt);
    const float h = Lerp(cameraPosition.y, targetPosition.y + height, heightDamping * dt);

    const glm::quat heading = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    glm::vec3 position = targetPosition - heading * glm::vec3(0, 0, 1) * distance;
    // The eased x and height replace those of the orbit point, so heading and distance decide only
    // z.
    position.x = x;
    position.y = h;
    self.SetPosition(position);

    const glm::vec3 toTarget = targetPosition - position;
    // A direction of almost no length gives no heading; the new position stays and the old
    // rotation is kept.
    if (glm::dot(toTarget, toTarget) < 1e-12f) return;
    const glm::quat look = Engine::Transform::LookRotation(toTarget);
    self.SetRotation(glm::slerp(self.GetRotation(), look, std::clamp(lookAtSpeed * dt, 0.0f, 1.0f)));
}

}  // namespace Ostrel::Game::Player
