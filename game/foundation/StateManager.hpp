#pragma once

#include <memory>

#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/TypeName.hpp"
#include "game/foundation/StateProvider.hpp"

namespace Ostrel::SaveServices {

// Base of every service that owns a saved record. When its object is created it takes its record from
// the registry (under the key that the save table, StateTypes, gives the owner's class), makes a new
// one when none is stored, registers it and saves. `State` is the live record: the registry holds the
// same object, so any save writes it.
template <class TState>
class StateManager : public Engine::Component {
public:
    // Asks the registry to write the file; false when that failed (the error is logged).
    bool Save(bool sendToServer = false) {
        if (!_stateProvider) return false;
        return _stateProvider->Save(sendToServer);
    }

protected:
    StateManager() = default;
    StateManager(const StateManager& other) : Component(other) {}

    // Subclasses that override it call this first.
    void Awake() override {
        _stateProvider = StateProvider::Instance();  // looked up once, when created
        Setup();
    }

    // Makes the default record and stores it in `State`.
    virtual void CreateNewState() = 0;

    std::shared_ptr<TState> State;

private:
    void Setup() {
        const std::type_info& owner = typeid(*this);
        if (!_stateProvider) {
            Engine::Log::Error("SAVE: no StateProvider in the scene; {} keeps its record in memory only",
                               Engine::RuntimeTypeName(owner));
            CreateNewState();
            return;
        }
        if (!_stateProvider->TryGetState(owner, State)) CreateNewState();
        RegisterState();
        Save(false);
    }
    void RegisterState() { _stateProvider->RegisterState(typeid(*this), State); }

    Engine::Ref<StateProvider> _stateProvider;
};

}  // namespace Ostrel::SaveServices
