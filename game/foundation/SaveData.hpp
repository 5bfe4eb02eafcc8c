#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/foundation/IState.hpp"

namespace Ostrel::SaveServices {

// The save file's contents cannot be used as they are; the message says why.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The records would make a file longer than the reader takes; the message says how long.
class SaveTooLargeError : public std::runtime_error {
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

    // The file's text: two-blank indentation, line feeds, no final line break; without blanks when the
    // indented text would be longer than MaxFileBytes. Throws SaveTooLargeError when even that is: the
    // reader would refuse the file, so it must not be written.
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

    // One line per record under a key of no owner that was probably meant for one (another spelling,
    // "levelmanager" for "LevelManager"): the record is kept, and its owner does not see it. At most
    // MaxUnclaimedNotes lines; UnclaimedLeftOut() counts the records past them.
    static constexpr std::size_t MaxUnclaimedNotes = 10;
    const std::vector<std::string>& Unclaimed() const { return _unclaimed; }
    std::size_t UnclaimedLeftOut() const { return _unclaimedLeftOut; }

private:
    void AddEntry(Entry entry);
    void NoteUnclaimed(const std::string& key, const nlohmann::ordered_json& record);

    std::vector<Entry> _states;
    std::unordered_map<std::string, std::size_t> _index;  // key to its place in _states
    std::vector<std::string> _mended;
    std::vector<std::string> _unclaimed;
    std::size_t _unclaimedLeftOut = 0;
};

}  // namespace Ostrel::SaveServices
