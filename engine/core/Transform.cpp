/*
 * Keeps an object's placement as local values and derives world values from them through the
 * parent chain. Setters that take world values convert them to local ones through the parent, and
 * each setter ends in Changed, which clears the kept matrices and tells the components down the
 * subtree. The matrices are worked out again on the next read. Reparenting reads the world
 * placement under the old parent, relinks, then writes it back under the new one.
 */
#include "engine/core/Transform.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine {

// A point is scaled first, then rotated, then moved, as the rightmost factor acts first.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    if (!_localToWorldKnown) {
        // Multiplied from this transform up the chain, in that order, so that the kept matrix is the
        // same to the last bit as the one worked out afresh.
        glm::mat4 m = LocalMatrix();
        // Only this transform's matrix is kept here; those of the ancestors passed on the way stay
        // unknown.
        for (const Transform* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
        _localToWorld = m;
        _localToWorldKnown = true;
    }
    return _localToWorld;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    if (!_worldToLocalKnown) {
        _worldToLocal = glm::inverse(LocalToWorldMatrix());
        _worldToLocalKnown = true;
    }
    return _worldToLocal;
}

glm::vec3 Transform::GetPosition() const {
    // The parent's whole matrix applies, scale included: local (1, 0, 0) under an unrotated parent
    // at (10, 0, 0) with scale 2 is at (12, 0, 0).
    if (!_parent) return _localPosition;
    return glm::vec3(_parent->LocalToWorldMatrix() * glm::vec4(_localPosition, 1.0f));
}

void Transform::SetPosition(const glm::vec3& world) {
    _localPosition = _parent ? glm::vec3(_parent->WorldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
    Changed();
}

glm::quat Transform::GetRotation() const {
    glm::quat r = _localRotation;
    for (const Transform* p = _parent; p; p = p->_parent) r = p->_localRotation * r;
    return r;
}

void Transform::SetRotation(const glm::quat& world) {
    const glm::quat w = glm::normalize(world);
    // Undoes the parent's world rotation first, so that GetRotation, multiplying it back on, gives
    // the requested one.
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->GetRotation()) * w) : w;
    Changed();
}

glm::vec3 Transform::GetLossyScale() const {
    glm::vec3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    const glm::vec3 d = worldTarget - GetPosition();
    // A target closer than about a millionth of a unit gives no direction, so the rotation stays
    // as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, worldUp));
}

glm::quat Transform::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-9f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    // The fallback axis must not lie along `forward` either: world y serves unless `forward` is
    // nearly vertical, then world x does.
    if (glm::dot(x, x) < 1e-12f) {
        // `up` along `forward`: any perpendicular will do.
        x = glm::cross(std::abs(z.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The right factor acts first, hence z, x, y. ToEuler relies on this order.
    return qy * qx * qz;
}

glm::vec3 Transform::ToEuler(const glm::quat& q) {
    // Inverse of FromEuler (R = Ry * Rx * Rz), angles in [0, 360).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // asin gives -90 to 90 degrees, so a pitch beyond that comes back as another triple for the
    // same rotation: (100, 0, 0) reads as (80, 180, 180).
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis and only their combination
        // is known. It all goes into y: (90, 50, 20) reads as about (90, 30, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        float w = std::fmod(deg, 360.0f);
        if (w < 0.0f) w += 360.0f;
        // A tiny negative angle plus 360 can round to 360 itself, which would leave the range.
        if (w >= 359.9999f) w = 0.0f;
        return w;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
    ForgetWorld();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    for (const Transform* p = parent; p; p = p->_parent)
        if (p == this) return;  // would make a cycle
    // Read before detaching, while the old parent chain still defines them.
    const glm::vec3 worldPos = GetPosition();
    const glm::quat worldRot = GetRotation();
    const glm::vec3 worldScale = GetLossyScale();
    Transform* old = _parent;
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // World scale 6 under a parent scale of 2 becomes local 3. An axis on which the parent's
        // scale is 0 gets 0 instead of a division by zero.
        const glm::vec3 ps = parent ? parent->GetLossyScale() : glm::vec3(1.0f);
        _localScale = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                ps.z != 0 ? worldScale.z / ps.z : 0);
    }
    // Needed in both cases: the scale above was written directly, and with local values kept no
    // setter has run.
    Changed();
    GameObject& o = GetGameObject();
    o.GetRuntime().OnHierarchyChanged(o, old);
}

void Transform::ForgetWorld() {
    _localToWorldKnown = false;
    _worldToLocalKnown = false;
    // Goes down even when the flags here are already clear, because a child's matrix can be known
    // while its parent's is not.
    for (Transform* child : _children) child->ForgetWorld();
}

void Transform::Changed() {
    _localToWorldKnown = false;
    _worldToLocalKnown = false;
    if (!_gameObject) {
        for (Transform* child : _children) child->ForgetWorld();
        return;
    }
    // Indexed loops: a component may be added meanwhile.
    const auto& components = _gameObject->_components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c._hooks & HookTransformChanged) c.OnTransformChanged();
    }
    // Calls Changed and not ForgetWorld, so that the children's components are told too.
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->Changed();
}

std::size_t Transform::GetSiblingIndex() const {
    if (!_parent) {
        const auto& roots = GetGameObject().GetScene()->GetRootObjects();
        return static_cast<std::size_t>(std::find(roots.begin(), roots.end(), &GetGameObject()) - roots.begin());
    }
    const auto& s = _parent->_children;
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts the list without this transform: in A, B, C, moving A to 1 gives B, A, C.
    // An index past the end means last.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size())), this);
}

// An empty path gives this transform. Each level takes the first child of that name and never goes
// back to try a namesake.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children)
            if (child->GetGameObject().GetName() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform, so it counts as a child of itself; a null ancestor gives false.
    for (const Transform* p = this; p; p = p->_parent)
        if (p == ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

}  // namespace Engine
