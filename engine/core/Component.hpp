#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"

namespace Engine {

class GameObject;
class Transform;
class Runtime;
class FieldVisitor;
class Collider;
class Collider2D;

// A piece of behaviour on a game object. The engine calls the hooks below; every hook has an empty
// default, and a component that leaves Update, FixedUpdate or LateUpdate alone costs nothing per frame
// after the first (see the private section for how).
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;
    Component& operator=(const Component&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;
    const std::string& GetName() const;
    const std::string& GetTag() const;
    bool CompareTag(std::string_view tag) const;

    bool IsEnabled() const { return _enabled; }
    // Disabling a component stops its per-frame hooks but not its routines (those end with the object).
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy of a running scene.
    bool IsActiveAndEnabled() const;

    template <class T, class G = GameObject>
    T* GetComponent() const {
        return static_cast<G*>(_gameObject)->template GetComponent<T>();
    }

    // Starts a routine owned by this component; it runs at once up to its first wait. Refused (with a
    // warning) when the object is inactive. Ends when the object is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Scene data: names each field that a scene or template file may set, once, in order.
    virtual void DescribeFields(FieldVisitor& fields);

protected:
    // Copying (used to copy template objects) copies the data, never the place in a scene.
    Component(const Component& other) : Object(other), _enabled(other._enabled) {}

    // Called once, when the object first becomes active in a running scene; all objects of the same
    // scene file (or template copy) exist and their fields are filled when it runs.
    virtual void Awake() {}
    // Called each time the component becomes enabled on an active object (after Awake the first time).
    virtual void OnEnable() {}
    // Called once, before the component's first Update (and before its first FixedUpdate).
    virtual void Start() {}
    // (FixedUpdate, Update, LateUpdate and OnTransformChanged: see the private section.)
    // An override that has nothing more to do, ever, takes the component off that hook's list for good
    // (it is not called again, even after a disable and enable).
    void StopFixedUpdate() { _hooks &= ~HookFixedUpdate; }
    void StopUpdate() { _hooks &= ~HookUpdate; }
    void StopLateUpdate() { _hooks &= ~HookLateUpdate; }
    // Called each time the component stops being enabled on an active object.
    virtual void OnDisable() {}
    // Called once, when the component (or its object) is destroyed, if Awake ran.
    virtual void OnDestroy() {}
    // A 3D / 2D trigger contact started with `other` (given to both the trigger and the collider side).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    // The application is about to quit; objects still exist.
    virtual void OnApplicationQuit() {}

private:
    // The defaults of the per-frame hooks are private, so an override cannot call them: running the
    // default is how the engine learns that a component leaves the hook alone, and it then takes the
    // component off that hook's list for good. An override that called it would silently stop being
    // called; instead such a call does not compile. Overrides may be declared in any section.
    //
    // Once per fixed step, before the trigger contacts of that step.
    virtual void FixedUpdate() { _hooks &= ~HookFixedUpdate; }
    // Once per frame, after the fixed steps.
    virtual void Update() { _hooks &= ~HookUpdate; }
    // Once per frame, after Update and the routines.
    virtual void LateUpdate() { _hooks &= ~HookLateUpdate; }
    // Called when the object's world placement may have changed: its own or an ancestor's transform was
    // moved, turned, scaled or re-parented. It runs inside that transform call, so it only notes the
    // change (colliders mark themselves for the next physics step).
    virtual void OnTransformChanged() { _hooks &= ~HookTransformChanged; }

    friend class GameObject;
    friend class Runtime;
    friend class RoutineScheduler;
    friend class ComponentLifecycle;
    friend class Transform;     // tells components of placement changes
    friend class PhysicsWorld;  // delivers trigger contacts

    enum : std::uint8_t {
        HookFixedUpdate = 1,
        HookUpdate = 2,
        HookLateUpdate = 4,
        HookTransformChanged = 8,
        HookAll = HookFixedUpdate | HookUpdate | HookLateUpdate | HookTransformChanged,
    };

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;  // in the runtime's list of enabled components
    bool _destroyQueued = false;
    std::uint8_t _hooks = HookAll;  // a hook's bit is cleared once its empty default has run
    std::uint8_t _inPhase = 0;      // which of the runtime's per-hook lists hold this component
    std::uint32_t _liveIndex = 0;
    std::uint32_t _phaseIndex[3] = {0, 0, 0};
    std::uint32_t _routineCount = 0;
    std::uint32_t _pendingStarts = 0;  // places on the runtime's list of components waiting for Start
    std::uint32_t _pendingIndex = 0;   // the last of those places
};

}  // namespace Engine
