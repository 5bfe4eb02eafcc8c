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
        if (T* live = Slot().Get()) return live;
        Engine::Runtime* runtime = Engine::Runtime::Current();
        Slot() = runtime ? runtime->FindObjectOfType<T>() : nullptr;
        return Slot().Get();
    }

protected:
    SingletonMono() = default;
    SingletonMono(const SingletonMono&) = default;

private:
    // One slot per thread: each thread has its own runtime (a function's own, as GCC 12 mishandles
    // several inline thread_local members in one file).
    static Engine::Ref<T>& Slot() {
        thread_local Engine::Ref<T> slot;
        return slot;
    }
};

}  // namespace Ostrel
