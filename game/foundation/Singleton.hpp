#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/TypeName.hpp"
#include "game/foundation/PrefabAttribute.hpp"

namespace Ostrel {

// More than one active instance of a self-creating service.
class SingletonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of a self-creating scene service. T::Instance() finds the object, or an object named after the
// class, or builds one (from the template named by T's PrefabAttribute, else an empty object), and
// the two activation events report when the instance is switched on or off.
//
// A derived class that overrides OnEnable, OnDisable or OnApplicationQuit calls the base's too.
template <class T>
class Singleton : public Engine::Component {
public:
    // (enable, the class of T)
    using OnActivatedDelegate = Engine::Delegate<bool, std::type_index>;
    using OnActivatedDelegateT = Engine::Delegate<bool>;

    static inline Engine::Event<bool, std::type_index> onActivated;
    static inline Engine::Event<bool> OnActivated;

    static T* Instance() {
        if (T* live = Slot().Get()) return live;
        Engine::Runtime* runtime = Engine::Runtime::Current();
        if (!runtime) return nullptr;

        Slot() = runtime->FindObjectOfType<T>();
        if (T* found = Slot().Get()) {
            const std::size_t count = runtime->FindObjectsOfType<T>().size();
            if (count > 1)
                throw SingletonError("Too many (" + std::to_string(count) +
                                     ") prefab singletons of type: " + Engine::ShortTypeName<T>());
            return found;
        }

        const std::string& name = Engine::FullTypeName<T>();
        Engine::GameObject* holder = runtime->Find(name);
        if (!holder) holder = runtime->Find(name + "(Clone)");
        if constexpr (HasPrefabAttribute<T>) {
            if (!holder) {
                const std::string& given = T::prefabAttribute.Name();
                const std::string& resource = given.empty() ? name : given;
                // A template that is missing or unusable leaves the holder empty; the fallback below
                // takes its place.
                try {
                    if (runtime->GetResources().Find(resource, ".json"))
                        if (Engine::GameObject* original = runtime->LoadTemplate(resource))
                            holder = &runtime->Instantiate(*original);
                } catch (const std::bad_alloc&) {
                    throw;  // out of memory stops the game (see Engine::Guarded)
                } catch (...) {
                    holder = nullptr;
                }
            }
        }
        if (!holder) holder = &runtime->CreateObject(name);

        T* component = holder->GetComponent<T>();
        if (!component) component = &holder->AddComponent<T>();
        Slot() = component;
        return component;
    }

    // Stores `value` as the instance, unchecked.
    static void SetInstance(T* value) { Slot() = value; }

    // True when the slot holds a live object; never looks one up.
    static bool IsAwake() { return static_cast<bool>(Slot()); }

    // The instance (made if need be), switched on, and moved under `parent` keeping its world place.
    static T* Activate(Engine::GameObject* parent) {
        T* instance = Instance();
        if (!instance) return nullptr;
        instance->GetGameObject().SetActive(true);
        if (parent) instance->GetTransform().SetParent(&parent->GetTransform(), true);
        return instance;
    }

    void CloseWindowAndDestroy() { GetRuntime().Destroy(GetGameObject()); }

protected:
    Singleton() = default;
    Singleton(const Singleton&) = default;

    // Moves this instance under the object called `parentGOName`, made at the scene root if there is
    // none; the local placement is kept. Null: nothing happens.
    void SetParent(const char* parentGOName) {
        if (!parentGOName) return;
        Engine::Runtime& runtime = GetRuntime();
        Engine::GameObject* parent = runtime.Find(parentGOName);
        if (!parent) parent = &runtime.CreateObject(parentGOName);
        GetTransform().SetParent(&parent->GetTransform(), false);
    }

    void OnEnable() override { Raise(true); }
    void OnDisable() override { Raise(false); }
    void OnApplicationQuit() override { Slot() = nullptr; }

private:
    static void Raise(bool enable) {
        if (onActivated.HasSubscribers()) onActivated.Invoke(enable, std::type_index(typeid(T)));
        if (OnActivated.HasSubscribers()) OnActivated.Invoke(enable);
    }

    // One slot per thread: each thread has its own runtime (a function's own, as GCC 12 mishandles
    // several inline thread_local members in one file).
    static Engine::Ref<T>& Slot() {
        thread_local Engine::Ref<T> slot;
        return slot;
    }
};

}  // namespace Ostrel
