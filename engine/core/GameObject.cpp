/*
 * Builds game objects and tells the runtime when an active flag flips or a component joins, each
 * time after the object's own state is up to date.
 */
#include "engine/core/GameObject.hpp"

#include "engine/core/Runtime.hpp"

namespace Engine {

GameObject::GameObject(Runtime& runtime, std::string name) : _runtime(runtime), _name(std::move(name)) {
    _transform._gameObject = this;
}

GameObject::GameObject(Runtime& runtime, const std::string& name, const std::string& tag)
    : _runtime(runtime), _name(name), _tag(tag) {
    _transform._gameObject = this;
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    _runtime.RefreshActive(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    // Taken before the pointer moves into the list; it stays valid as the list grows, because the
    // component itself does not move.
    Component& c = *component;
    c._gameObject = this;
    _components.push_back(std::move(component));
    _runtime.OnAttached(c);
    return c;
}

}  // namespace Engine
