#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace Engine {

// Small integer preferences kept in "preferences.json" in the private data folder. Every change is
// written at once (to a new file, then renamed over the old one), so a crash loses nothing.
class Preferences {
public:
    // Whole numbers by name: a megabyte is thousands of times what the game keeps here; a larger file
    // is not read further.
    static constexpr std::size_t MaxFileBytes = std::size_t{1} << 20;

    Preferences() = default;
    // Reads the file in `folder`. A file whose contents cannot be used is logged and kept aside, and
    // the values start empty. One the system would not read (EIO, EMFILE) is logged and left where it
    // is; the values then start empty and stay in memory only, for this run. `readOnly`: the folder is
    // another game's; the values are read and every change stays in memory (a bad file stays too).
    void Open(const std::filesystem::path& folder, bool readOnly = false);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const { return _values.contains(key); }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::filesystem::path& GetFile() const { return _file; }

private:
    void Save() const;

    std::filesystem::path _file;
    std::map<std::string, int> _values;
    bool _held = false;  // the file could not be read: it is not written over
    bool _readOnly = false;
};

}  // namespace Engine
