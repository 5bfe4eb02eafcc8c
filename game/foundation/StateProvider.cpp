/*
 * Holds the saved records in memory between one read of the file and its later writes. Look-ups,
 * registrations and saves go through EnsureLoaded first, so _saveData is filled before it is used.
 * Save then writes at once or, while the runtime gathers work, leaves _savePending set for
 * WriteGatheredSave.
 */
#include "game/foundation/StateProvider.hpp"

#include "engine/core/Runtime.hpp"
#include "engine/core/TypeName.hpp"
#include "game/foundation/StateTypes.hpp"

namespace Ostrel::SaveServices {

std::optional<std::string> IStateProvider::KeyOf(const std::type_info& owner) {
    if (const StateTypes::Entry* entry = StateTypes::ByOwnerType(owner)) return entry->ownerKey;
    Engine::Log::Error("SAVE: {} has no key in the save table; its record is not saved",
                       Engine::RuntimeTypeName(owner));
    return std::nullopt;
}

LocalSaveProvider& StateProvider::Files() {
    if (!_files) _files.emplace(GetRuntime().GetPrivateDataFolder(), GetRuntime().IsPrivateFolderReadOnly());
    return *_files;
}

namespace {
// Outside the object, so that the static LastSaveFailed can read it without an instance.
thread_local bool g_lastSaveRefused = false;  // of this thread's runtime
}  // namespace

bool StateProvider::TryLoadSave(SaveData& saveData) {
    auto loaded = Files().LoadSave();
    if (!loaded) return false;
    saveData = std::move(*loaded);
    const std::string file = Files().Path().string();
    for (const std::string& line : saveData.Unclaimed())
        Engine::Log::Warning("SAVE: {}, {}", file, line);
    if (saveData.UnclaimedLeftOut() > 0)
        Engine::Log::Warning("SAVE: {}, and {} more records like these are kept as they are", file,
                             saveData.UnclaimedLeftOut());
    return true;
}

bool StateProvider::WriteSave() {
    try {
        // Cleared before each attempt, so a refusal counts only until the next write.
        g_lastSaveRefused = false;
        return Files().SaveObjectToJson(*_saveData);
    } catch (const SaveTooLargeError& e) {
        // Nothing is written: the file on the disk stays the last one the game can read back.
        g_lastSaveRefused = true;
        Engine::Log::Error("SAVE: could not save {} ({}); the file is left as it was",
                           Files().Path().string(), e.what());
        return false;
    }
}

bool StateProvider::LastSaveFailed() {
    return g_lastSaveRefused || LocalSaveProvider::LastSaveFailed();
}

SaveData StateProvider::CreateEmptySaveData() { return SaveData(); }

void StateProvider::EnsureLoaded() {
    if (_saveData) return;
    SaveData data;
    if (TryLoadSave(data)) {
        _saveData = std::move(data);
        return;
    }
    // Must be set before Save, which calls EnsureLoaded again and would otherwise recurse without
    // end.
    _saveData = CreateEmptySaveData();
    Save(false);
}

bool StateProvider::TryGetStoredState(const std::string& key, std::shared_ptr<IState>& state) {
    EnsureLoaded();
    state = _saveData->Find(key);
    return static_cast<bool>(state);
}

void StateProvider::RegisterStoredState(const std::string& key, std::shared_ptr<IState> state) {
    if (!state) {
        Engine::Log::Warning("Save was not created. State name: ,{}", key);
        return;
    }
    // The file's records come in first, so the new one joins them and the next write holds them
    // all.
    EnsureLoaded();
    _saveData->Put(key, std::move(state));
}

bool StateProvider::Save(bool /*sendToServer*/) {
    EnsureLoaded();
    Engine::Runtime& runtime = GetRuntime();
    if (runtime.GathersWork()) {
        _savePending = true;
        // The registry may be gone when this runs, hence the checked reference; OnDestroy has then
        // written the pending save.
        runtime.RunGathered(this, [self = Engine::Ref<StateProvider>(this)] {
            if (self) self->WriteGatheredSave();
        });
        return true;
    }
    // This write covers a gathered save still waiting, whose later call then finds nothing to do.
    _savePending = false;
    return WriteSave();
}

void StateProvider::WriteGatheredSave() {
    if (!_savePending || !_saveData) return;
    _savePending = false;
    WriteSave();
}

void StateProvider::OnDestroy() { WriteGatheredSave(); }

// The loaded records are untouched, so a later or still pending save creates the file again.
void StateProvider::DeleteSaves() { Files().RemoveSaves(); }

}  // namespace Ostrel::SaveServices
