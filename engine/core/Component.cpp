/*
 * Passes a component's requests on to its game object and, through that object, to the runtime and
 * its routine scheduler. The plain getters use _gameObject unchecked, so they need a component
 * that is already attached. The enabling and routine methods test it first.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine {

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }
Runtime& Component::GetRuntime() const { return _gameObject->GetRuntime(); }
const std::string& Component::GetName() const { return _gameObject->GetName(); }
const std::string& Component::GetTag() const { return _gameObject->GetTag(); }
bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    // Setting the same value again is no change and must not reach the runtime; without an object,
    // only the flag is kept.
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_gameObject) GetRuntime().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->IsActiveInHierarchy() && IsAlive();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // _enabled is deliberately absent from this test: a disabled component on an active object may
    // still start routines.
    if (!_gameObject || !_gameObject->IsActiveInHierarchy() || !IsAlive()) {
        Log::Warning("ROUTINE: a routine couldn't be started because the game object \"{}\" is inactive",
                     _gameObject ? _gameObject->GetName() : std::string("?"));
        return {};
    }
    return GetRuntime().GetRoutines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (_gameObject) GetRuntime().GetRoutines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (_gameObject) GetRuntime().GetRoutines().StopAllOf(*this);
}

void Component::DescribeFields(FieldVisitor&) {}

}  // namespace Engine
