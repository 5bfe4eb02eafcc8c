#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/core/Log.hpp"
#include "game/foundation/IState.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/foundation/SaveData.hpp"
#include "game/foundation/SingletonMono.hpp"

namespace Ostrel::SaveServices {

// The registry of saved records, as the owners see it.
class IStateProvider {
public:
    virtual ~IStateProvider() = default;

    // The record stored for the owner class `owner`, under the key the save table gives it; false when
    // there is none.
    template <class TState>
    bool TryGetState(const std::type_info& owner, std::shared_ptr<TState>& state) {
        state = nullptr;
        const std::optional<std::string> key = KeyOf(owner);
        std::shared_ptr<IState> stored;
        if (!key || !TryGetStoredState(*key, stored) || !stored) return false;
        state = std::dynamic_pointer_cast<TState>(stored);
        if (!state)
            Engine::Log::Error("SAVE: the record stored under \"{}\" is not the one its owner keeps", *key);
        return static_cast<bool>(state);
    }
    template <class TState>
    void RegisterState(const std::type_info& owner, std::shared_ptr<TState> state) {
        if (const std::optional<std::string> key = KeyOf(owner)) RegisterStoredState(*key, std::move(state));
    }
    // Writes every record to the file. The flag has no effect; owners pass false.
    virtual bool Save(bool sendToServer) = 0;

protected:
    // The owner's key in "States"; nothing (with an error logged) for a class the save table lacks.
    static std::optional<std::string> KeyOf(const std::type_info& owner);
    virtual bool TryGetStoredState(const std::string& key, std::shared_ptr<IState>& state) = 0;
    virtual void RegisterStoredState(const std::string& key, std::shared_ptr<IState> state) = 0;
};

// The scene's registry of every saved record: loads the file at the first look-up and writes it on
// request.
class StateProvider : public Ostrel::SingletonMono<StateProvider>, public IStateProvider {
public:
    StateProvider() = default;
    StateProvider(const StateProvider& other) : SingletonMono(other) {}

    // Inside a frame or a scene load the write is gathered: every save asked for meanwhile is one
    // write at the frame's (or the load's) end, with the records as they are then; true is returned
    // and a failure is logged when the write is made.
    bool Save(bool sendToServer) override;
    // Deletes the file; the records in memory stay.
    void DeleteSaves();
    // Whether the last save of this thread's runtime failed or was refused (its records would make a
    // file longer than a save can be); the autoplay's exit status says so.
    static bool LastSaveFailed();
    const SaveData* GetSaveData() const { return _saveData ? &*_saveData : nullptr; }

protected:
    // A gathered save that has not been written yet is written before the registry goes.
    void OnDestroy() override;
    bool TryGetStoredState(const std::string& key, std::shared_ptr<IState>& state) override;
    void RegisterStoredState(const std::string& key, std::shared_ptr<IState> state) override;

private:
    bool TryLoadSave(SaveData& saveData);
    SaveData CreateEmptySaveData();
    void EnsureLoaded();
    LocalSaveProvider& Files();
    void WriteGatheredSave();
    // Writes every record; false (with the error logged) when the write failed or was refused.
    bool WriteSave();

    std::optional<SaveData> _saveData;
    std::optional<LocalSaveProvider> _files;  // for this runtime's private data folder, made at first use
    bool _savePending = false;                // a gathered save waits for the frame's or the load's end
};

}  // namespace Ostrel::SaveServices
