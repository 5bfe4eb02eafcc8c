#include "engine/core/Preferences.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"

namespace Engine {

void Preferences::Open(const std::filesystem::path& folder) {
    _file = folder / "preferences.json";
    _values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(_file, ec) && !ec) return;
    std::string error;
    // Whole numbers by name: a megabyte is thousands of times what the game keeps here.
    auto text = ReadFile(_file, &error, std::size_t{1} << 20);
    if (!text) {
        Log::Error("PREFS: cannot read {}: {}", _file.string(), error);
        return;
    }
    try {
        const auto j = nlohmann::json::parse(*text);
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        for (const auto& [key, value] : j.items()) {
            if (!value.is_number_integer()) throw std::runtime_error("\"" + key + "\" is not a whole number");
            _values[key] = value.get<int>();
        }
    } catch (const std::exception& e) {
        _values.clear();
        std::string why;
        auto aside = KeepAside(_file, "broken", &why);
        Log::Error("PREFS: {} is not a valid preferences file ({}); kept as {} and starting empty",
                   _file.string(), e.what(), aside ? aside->string() : "it was (not moved: " + why + ")");
    }
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    auto [it, inserted] = _values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = value;
    }
    Save();
}

void Preferences::DeleteKey(const std::string& key) {
    if (_values.erase(key) > 0) Save();
}

void Preferences::DeleteAll() {
    _values.clear();
    Save();
}

void Preferences::Save() const {
    if (_file.empty()) return;  // not opened: kept in memory only
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : _values) j[k] = v;
    std::string error;
    if (!WriteFileAtomically(_file, j.dump(2), &error))
        Log::Error("PREFS: cannot write {}: {}", _file.string(), error);
}

}  // namespace Engine
