#pragma once

#include "engine/core/Object.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel {

// Base of a scene service that other code reaches as T::Instance(). It only finds the one object
// that the scene holds; it never creates one. The slot is filled on first access and looked up again
// once its object has been destroyed (for instance with its scene).
template <class T>
class SingletonMono : public Engine::Component {
public:
    // The live instance, or nullptr when the scene holds no active object of type T.
    static T* Instance() {
        if (T* live = _instance.Get()) return live;
        Engine::Runtime* runtime = Engine::Runtime::Current();
        _instance = runtime ? runtime->FindObjectOfType<T>() : nullptr;
        return _instance.Get();
    }

protected:
    SingletonMono() = default;
    SingletonMono(const SingletonMono&) = default;

private:
    static inline Engine::Ref<T> _instance;
};

}  // namespace Ostrel
