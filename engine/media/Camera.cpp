/*
 * Supplies drawable view values and keeps the runtime's camera registration in step with enabling.
 * The getters substitute defaults on each call and leave the scene data untouched, so later edits
 * to the fields count at once. Awake only warns.
 */
#include "engine/media/Camera.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine {

namespace {
bool FieldOfViewFits(float degrees) {
    // NaN fails both comparisons, so it also falls back to the default.
    return degrees > 0.0f && degrees < 180.0f;
}
bool NearFits(float near) {
    return near > 0.0f && std::isfinite(near);
}
}  // namespace

float Camera::GetFieldOfView() const {
    return FieldOfViewFits(fieldOfView) ? fieldOfView : kDefaultFieldOfView;
}

float Camera::GetNearClipPlane() const {
    return NearFits(nearClipPlane) ? nearClipPlane : kDefaultNear;
}

float Camera::GetFarClipPlane() const {
    const float near = GetNearClipPlane();
    if (farClipPlane > near && std::isfinite(farClipPlane))
        return farClipPlane;
    // The default far plane may itself lie before a large near plane: near 2000 gives 20000000
    // instead of 1000.
    return kDefaultFar > near ? kDefaultFar : near * 10000.0f;
}

void Camera::Shake() {
    // A further call during a shake restarts it from the present game time.
    _shakeStart = GetRuntime().GetTime().GameTime();
}

void Camera::Awake() {
    if (!FieldOfViewFits(fieldOfView) || !NearFits(nearClipPlane) || !(farClipPlane > GetNearClipPlane()))
        Log::Warning(
            "CAMERA: \"{}\" has a field of view of {} degrees, near plane {} and far plane {}; it needs a "
            "field of view between 0 and 180 degrees and 0 < near < far, and draws with {}, {} and {}",
            GetGameObject().GetName(), fieldOfView, nearClipPlane, farClipPlane, GetFieldOfView(),
            GetNearClipPlane(), GetFarClipPlane());
}

void Camera::OnEnable() {
    GetRuntime().AddCamera(*this);
}

void Camera::OnDisable() {
    GetRuntime().RemoveCamera(*this);
}

}  // namespace Engine
