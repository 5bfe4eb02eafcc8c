#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"

namespace Engine {

class Scene;
class Runtime;

// A named thing in a scene: a transform, a list of components, a tag and an active flag.
// Created through Runtime (CreateObject, Instantiate) or a scene file; owned by the runtime.
class GameObject final : public Object {
public:
    GameObject(Runtime& runtime, std::string name);
    // A copy's object: the original's name and tag, each copied once.
    GameObject(Runtime& runtime, const std::string& name, const std::string& tag);
    ~GameObject() override;

    const std::string& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& GetTag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    // The object's own flag.
    bool IsActiveSelf() const { return _activeSelf; }
    // Its own flag and every ancestor's, in a running scene.
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    // Switching an object off switches off its whole subtree: OnDisable runs and routines end there.
    void SetActive(bool active);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene* GetScene() const { return _scene; }
    Runtime& GetRuntime() const { return _runtime; }

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // Attaches a component made elsewhere (scene loading, copying).
    Component& Attach(std::unique_ptr<Component> component);

    // The first component of type T (or derived from it), or nullptr.
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return const_cast<Transform*>(&_transform);
        } else {
            for (const auto& c : _components)
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
            return nullptr;
        }
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& GetComponentList() const { return _components; }

private:
    friend class Runtime;
    friend class Transform;
    friend class Scene;

    std::uint32_t _slot = 0;  // its place in the runtime's list of objects
    Runtime& _runtime;
    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyQueued = false;
    bool _deadComponents = false;  // a destroyed component waits in _components to be freed
    Scene* _scene = nullptr;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || _activeInHierarchy)
        if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.GetChildren())
        if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace Engine
