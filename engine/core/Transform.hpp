#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.hpp"

namespace Engine {

// Placement of a game object: local position, rotation and scale relative to the parent, and the
// parent/child links. World values are derived from the parent chain when read.
//
// Axis conventions: +z is forward, +y up, +x right (a left-handed world, drawn with a left-handed
// view). Euler angles are in degrees and applied z first, then x, then y.
class Transform final : public Component {
public:
    Transform() = default;

    const glm::vec3& GetLocalPosition() const { return _localPosition; }
    const glm::quat& GetLocalRotation() const { return _localRotation; }
    const glm::vec3& GetLocalScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& p) {
        _localPosition = p;
        Changed();
    }
    void SetLocalRotation(const glm::quat& r) {
        _localRotation = glm::normalize(r);
        Changed();
    }
    void SetLocalScale(const glm::vec3& s) {
        _localScale = s;
        Changed();
    }
    glm::vec3 GetLocalEulerAngles() const { return ToEuler(_localRotation); }
    void SetLocalEulerAngles(const glm::vec3& degrees) {
        _localRotation = FromEuler(degrees);
        Changed();
    }

    glm::vec3 GetPosition() const;
    void SetPosition(const glm::vec3& world);
    glm::quat GetRotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 GetEulerAngles() const { return ToEuler(GetRotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
    // World scale, ignoring any skew that rotated, non-uniformly scaled parents introduce.
    glm::vec3 GetLossyScale() const;

    glm::vec3 Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return GetRotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Right() const { return GetRotation() * glm::vec3(1, 0, 0); }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return GetRotation() * local; }

    void Translate(const glm::vec3& worldOffset) { SetPosition(GetPosition() + worldOffset); }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    Transform* GetParent() const { return _parent; }
    // Moves this transform under `parent` (nullptr: the scene root). With `worldPositionStays` the
    // world placement is kept and the local values change; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t GetChildCount() const { return _children.size(); }
    Transform* GetChild(std::size_t index) const { return _children.at(index); }
    const std::vector<Transform*>& GetChildren() const { return _children; }
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    // Finds a descendant by a '/'-separated path of names ("Canvas/Windows/Start").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();

    static glm::quat FromEuler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& rotation);
    // A rotation whose z axis is `forward` and whose y axis is as close to `up` as it can be.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

private:
    friend class GameObject;
    friend class Runtime;
    void DetachFromParent();
    // Tells the components of this object and of its subtree that their world placement may have changed.
    void Changed();
    // Forgets the world matrices of this transform and of its subtree, after a change of parent that
    // tells no component.
    void ForgetWorld();

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    // The world matrix and its inverse, kept from one read to the next until this transform or one
    // above it changes (Changed and ForgetWorld clear the flags down the subtree).
    mutable glm::mat4 _localToWorld;  // read only once known
    mutable glm::mat4 _worldToLocal;
    mutable bool _localToWorldKnown = false;
    mutable bool _worldToLocalKnown = false;
};

}  // namespace Engine
