#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Engine {

// Shared by an object and every reference to it; cleared when the engine destroys the object,
// so that references read as empty instead of dangling.
struct LifeToken {
    bool alive = true;
};

// Base of everything the engine owns and may destroy: game objects and components.
class Object {
public:
    Object() : _life(std::make_shared<LifeToken>()) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() { _life->alive = false; }

    // False once the engine has destroyed the object (it may still be in memory until the frame's
    // removal point).
    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<LifeToken>& GetLifeToken() const { return _life; }

protected:
    // A copy is a new object with a life of its own.
    Object(const Object&) : _life(std::make_shared<LifeToken>()) {}
    void MarkDestroyed() { _life->alive = false; }

private:
    friend class Runtime;
    friend class GameObject;
    std::shared_ptr<LifeToken> _life;
};

// A weak reference to an engine object. It reads as empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (object) _life = static_cast<const Object*>(object)->GetLifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // The raw pointer even after destruction: only for comparisons, never for access.
    const void* Identity() const { return _ptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<LifeToken> _life;
};

// Maps the objects of a copied hierarchy to their copies, so references inside a template copy
// point into the copy.
using CopyMap = std::unordered_map<const Object*, Object*>;

// The engine's liveness test: empty pointers and destroyed objects both count as absent.
inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

}  // namespace Engine
