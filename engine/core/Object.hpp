#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ObjectPool.hpp"

namespace Engine {

// Shared by an object and every reference to it; cleared when the engine destroys the object,
// so that references read as empty instead of dangling.
struct LifeToken {
    bool alive = true;
};

// Base of everything the engine owns and may destroy: game objects and components.
class Object {
public:
    Object() = default;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        _alive = false;
        if (_life) _life->alive = false;
    }

    // False once the engine has destroyed the object (it may still be in memory until the frame's
    // removal point).
    bool IsAlive() const { return _alive; }
    // Made the first time a reference asks for it: most of a level's objects are never referred to.
    const std::shared_ptr<LifeToken>& GetLifeToken() const {
        if (!_life) _life = NewLife(_alive);
        return _life;
    }

protected:
    // A copy is a new object with a life of its own.
    Object(const Object&) {}
    void MarkDestroyed() {
        _alive = false;
        if (_life) _life->alive = false;
    }

public:
    // Objects and components are cut in the order they are made from the engine's chunks, their life
    // tokens come from its pool: a level build makes and frees them by the hundred.
    static void* operator new(std::size_t size) { return ObjectPool::AllocateObject(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        ObjectPool::FreeObject(block, size);
    }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

private:
    friend class Runtime;
    friend class GameObject;
    static std::shared_ptr<LifeToken> NewLife(bool alive) {
        auto life = std::allocate_shared<LifeToken>(PoolAllocator<LifeToken>());
        life->alive = alive;
        return life;
    }
    mutable std::shared_ptr<LifeToken> _life;
    bool _alive = true;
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
// point into the copy. An array, sorted for look-ups once it is long: a copy adds all its pairs first,
// then only looks them up, and the array is kept from one copy to the next.
class CopyMap {
public:
    using value_type = std::pair<const Object*, Object*>;

    void clear() {
        _entries.clear();
        _sorted = true;
    }
    void Add(const Object* original, Object* copy) {
        _entries.emplace_back(original, copy);
        _sorted = false;
    }
    // The pair of `original`, or end().
    const value_type* find(const Object* original) const {
        if (_entries.size() <= LinearSize) {
            for (const value_type& e : _entries)
                if (e.first == original) return &e;
            return end();
        }
        if (!_sorted) {
            std::sort(_entries.begin(), _entries.end(), Less);
            _sorted = true;
        }
        auto it = std::lower_bound(_entries.begin(), _entries.end(), value_type(original, nullptr), Less);
        return it != _entries.end() && it->first == original ? &*it : end();
    }
    const value_type* end() const { return nullptr; }
    std::size_t size() const { return _entries.size(); }

private:
    // A template of a few objects is searched straight through.
    static constexpr std::size_t LinearSize = 32;
    static bool Less(const value_type& a, const value_type& b) { return std::less<const Object*>()(a.first, b.first); }
    mutable std::vector<value_type> _entries;
    mutable bool _sorted = true;
};

// The engine's liveness test: empty pointers and destroyed objects both count as absent.
inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

}  // namespace Engine
