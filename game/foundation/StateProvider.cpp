#include "game/foundation/StateProvider.hpp"

#include "game/foundation/LocalSaveProvider.hpp"

namespace Ostrel::SaveServices {

bool StateProvider::TryLoadSave(SaveData& saveData) {
    auto loaded = LocalSaveProvider::LoadSave();
    if (!loaded) return false;
    saveData = std::move(*loaded);
    return true;
}

SaveData StateProvider::CreateEmptySaveData() { return SaveData(); }

void StateProvider::EnsureLoaded() {
    if (_saveData) return;
    SaveData data;
    if (TryLoadSave(data)) {
        _saveData = std::move(data);
        return;
    }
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
    EnsureLoaded();
    _saveData->Put(key, std::move(state));
}

bool StateProvider::Save(bool /*sendToServer*/) {
    EnsureLoaded();
    return LocalSaveProvider::SaveObjectToJson(*_saveData);
}

void StateProvider::DeleteSaves() { LocalSaveProvider::RemoveSaves(); }

}  // namespace Ostrel::SaveServices
