#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/foundation/IState.hpp"

namespace Ostrel::SaveServices {

// The save file's contents cannot be used as they are; the message says why.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The root of the save file: every registered record, by owner key, in the order first registered.
class SaveData {
public:
    struct Entry {
        std::string key;
        std::shared_ptr<IState> state;  // the owner's live record; empty for the two cases below
        // A record of a class this build does not know (a newer version's), or the null a file held:
        // written back exactly as it was read, so nothing of it is lost.
        nlohmann::ordered_json kept;
        // Fields of a known record that its class does not describe (a newer version's): written back
        // after the described ones, as they were read.
        nlohmann::ordered_json unknownFields;
    };

    // The largest file and the deepest nesting that the reader accepts.
    static constexpr std::size_t MaxFileBytes = 1 << 20;
    static constexpr int MaxDepth = 16;

    SaveData() = default;

    // The record stored under `key`; empty when there is none or the file held null there.
    std::shared_ptr<IState> Find(std::string_view key) const;
    // Replaces the record under `key`, or appends it.
    void Put(const std::string& key, std::shared_ptr<IState> state);
    const std::vector<Entry>& States() const { return _states; }

    // The file's text: two-blank indentation, line feeds, no final line break.
    std::string ToJson() const;
    // Reads a file's text. Throws SaveFormatError for text that is not a save file of this game: not
    // JSON, too large or too deep, no "States" object, a record without "$type", a record whose class
    // is not the one its owner keeps, or a field of the wrong kind.
    //
    // Values of the right kind that the game cannot use do not cost the rest of the file: a number too
    // large for its field keeps the value a new empty record has, and each record brings its values
    // into range (IState::KeepInRange). Mended() names every such change.
    static SaveData FromJson(std::string_view text);

    // One line per value that the read changed: "record \"LevelManager\", field \"CurrentLevel\": ...".
    const std::vector<std::string>& Mended() const { return _mended; }

private:
    std::vector<Entry> _states;
    std::vector<std::string> _mended;
};

}  // namespace Ostrel::SaveServices
