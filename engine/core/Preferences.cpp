#include "engine/core/Preferences.hpp"

#include <climits>
#include <nlohmann/json.hpp>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"

namespace Engine {

void Preferences::Open(const std::filesystem::path& folder, bool readOnly) {
    _file = folder / "preferences.json";
    _values.clear();
    _held = false;
    _readOnly = readOnly;
    FileError error;
    auto text = ReadPrivateFile(_file, &error, MaxFileBytes);
    if (!text) {
        if (error.kind == FileError::Kind::Missing)
            return;
        if (!error.EntryIsUnfit()) {
            // A refusal of the system (EIO, EMFILE, closed to this user) says nothing of what the file
            // holds: it stays as it is, and this run writes no preferences over it.
            _held = true;
            Log::Error(
                "PREFS: cannot read {}: {}; it is left as it is, and this run starts with empty "
                "preferences and stores none",
                _file.string(), error.text);
            return;
        }
        if (_readOnly) {
            Log::Error("PREFS: cannot read {}: {}; this run starts with empty preferences", _file.string(),
                       error.text);
            return;
        }
        // Too large, or no regular file (a folder, a FIFO, a link): moved out of the way, so that the
        // next change does not write over it.
        std::string why;
        auto aside = KeepAside(_file, "broken", &why);
        Log::Error("PREFS: cannot read {}: {}; kept as {} and starting empty", _file.string(), error.text,
                   aside ? aside->string() : "it was (not moved: " + why + ")");
        return;
    }
    try {
        const auto j =
            nlohmann::json::parse(*text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                if (depth > 1)
                    throw std::runtime_error("it nests deeper than a preferences file can");
                return true;
            });
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        for (const auto& [key, value] : j.items()) {
            if (!value.is_number_integer()) throw std::runtime_error("\"" + key + "\" is not a whole number");
            // Read as a long long, 2^64 - 1 would wrap round to -1; read as an int, 2^32 + 1 to 1.
            const bool fits =
                value.is_number_unsigned()
                    ? value.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX)
                    : value.get<long long>() >= INT_MIN && value.get<long long>() <= INT_MAX;
            if (!fits)
                throw std::runtime_error("\"" + key + "\" is " + value.dump() +
                                         ", beyond a whole number's range (" + std::to_string(INT_MIN) +
                                         " to " + std::to_string(INT_MAX) + ")");
            _values[key] = value.get<int>();
        }
    } catch (const std::exception& e) {
        _values.clear();
        if (_readOnly) {
            Log::Error("PREFS: {} is not a valid preferences file ({}); this run starts empty", _file.string(),
                       e.what());
            return;
        }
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
        // Setting the value a key already has costs no disk write.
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
    if (_file.empty() || _held || _readOnly)
        return;  // not opened, a file that could not be read, or another game's: kept in memory only
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : _values) j[k] = v;
    std::string error;
    if (!WriteFileAtomically(_file, j.dump(2), &error))
        Log::Error("PREFS: cannot write {}: {}", _file.string(), error);
}

}  // namespace Engine
