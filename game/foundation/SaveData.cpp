/*
 * Turns the save records into JSON text and back, carrying along what this build cannot interpret.
 * Writing and reading both pass a visitor to the record's DescribeFields, so one field list serves
 * both directions. FromJson checks size, nesting and structure, then finds a record's class by its
 * "$type", creates the record, fills it and lets it bring its values into range. Records of an
 * unknown class and undescribed fields stay in the entry as raw JSON, and ToJson writes them out
 * again.
 */
#include "game/foundation/SaveData.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "game/foundation/StateTypes.hpp"

namespace Ostrel::SaveServices {

namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

// Record fields go through the engine's field slots, which speak plain json; the file keeps its
// member order, so values cross over between the two here.
template <class To, class From>
To Convert(const From& v) {
    using T = nlohmann::detail::value_t;
    // Recurses once per nesting level, which MaxDepth bounds for values read from a file. Null
    // falls to the default case and stays null.
    switch (v.type()) {
        case T::object: {
            To o = To::object();
            for (const auto& [k, x] : v.items()) o[k] = Convert<To>(x);
            return o;
        }
        case T::array: {
            To a = To::array();
            for (const auto& x : v) a.push_back(Convert<To>(x));
            return a;
        }
        case T::string: return v.template get<std::string>();
        case T::boolean: return v.template get<bool>();
        // Signed and unsigned integers have separate cases so that a value above the int64 range
        // comes through unchanged.
        case T::number_integer: return v.template get<std::int64_t>();
        case T::number_unsigned: return v.template get<std::uint64_t>();
        case T::number_float: return v.template get<double>();
        default: return nullptr;
    }
}
json ToPlain(const ordered_json& v) { return Convert<json>(v); }
ordered_json ToOrdered(const json& v) { return Convert<ordered_json>(v); }

// A record is read without a scene to point into, so a reference resolves to nothing.
class NoReferences final : public Engine::ReferenceResolver {
public:
    Engine::GameObject* ResolveObject(std::string_view) override { return nullptr; }
    Engine::GameObject* ResolveTemplate(std::string_view) override { return nullptr; }
};

class RecordWriter final : public Engine::FieldVisitor {
public:
    explicit RecordWriter(ordered_json& out) : _out(out) {}
    void Visit(const char* name, Engine::FieldSlot& slot) override {
        json value;
        slot.Write(value);
        // ordered_json keeps insertion order, so the order in which DescribeFields names the
        // fields becomes their order in the file.
        _out[name] = ToOrdered(value);
    }

private:
    ordered_json& _out;
};

class RecordReader final : public Engine::FieldVisitor {
public:
    RecordReader(const ordered_json& in, std::string key, std::vector<std::string>& mended)
        : _in(in), _key(std::move(key)), _mended(mended) {}
    void Visit(const char* name, Engine::FieldSlot& slot) override {
        // Noted before the lookup, so that a null or mended field still counts as described and
        // UnknownFields does not carry its old value along.
        _described.emplace_back(name);
        auto it = _in.find(name);
        if (it == _in.end() || it->is_null()) return;  // keeps the value a new empty record has
        try {
            slot.Read(ToPlain(*it), _refs);
        } catch (const Engine::FieldRangeError& e) {
            // A scalar keeps the new empty record's value; a list with such an element is left whole
            // to the caller, which refuses the file (dropping the list would lose the rest of it).
            if (it->is_array())
                throw SaveFormatError("record \"" + _key + "\", field \"" + name + "\": " + e.what());
            _mended.push_back("record \"" + _key + "\", field \"" + name + "\": " + e.what() +
                              "; it keeps the value of a new record");
        } catch (const Engine::FieldError& e) {
            throw SaveFormatError("record \"" + _key + "\", field \"" + name + "\": " + e.what());
        }
    }
    // The members of the record that no field described, "$type" aside, in file order.
    ordered_json UnknownFields() const {
        // Meaningful only after DescribeFields has run with this reader; before that no name is
        // noted and known fields would come back as unknown.
        ordered_json rest = ordered_json::object();
        for (const auto& [name, value] : _in.items()) {
            if (name == "$type" || std::find(_described.begin(), _described.end(), name) != _described.end())
                continue;
            rest[name] = value;
        }
        return rest;
    }

private:
    const ordered_json& _in;
    std::string _key;
    std::vector<std::string>& _mended;
    std::vector<std::string> _described;
    NoReferences _refs;
};

}  // namespace

// A record of an unknown class gives an empty pointer too, since only its raw JSON is held.
std::shared_ptr<IState> SaveData::Find(std::string_view key) const {
    for (const Entry& e : _states)
        if (e.key == key) return e.state;
    return nullptr;
}

void SaveData::Put(const std::string& key, std::shared_ptr<IState> state) {
    for (Entry& e : _states)
        if (e.key == key) {
            // The fields of a newer version stay with the key's record.
            e.state = std::move(state);
            // ToJson writes this value when the state is empty, so an old raw record must not
            // remain here.
            e.kept = nullptr;
            return;
        }
    _states.push_back({key, std::move(state), nullptr, nullptr});
}

std::string SaveData::ToJson() const {
    ordered_json states = ordered_json::object();
    for (const Entry& e : _states) {
        if (!e.state) {
            states[e.key] = e.kept;
            continue;
        }
        const std::string* tag = StateTypes::TagOf(*e.state);
        if (!tag) {
            Engine::Log::Error(
                "SAVE: the record under \"{}\" has no \"$type\" in the save table; it is not written", e.key);
            continue;
        }
        ordered_json record = ordered_json::object();
        record["$type"] = *tag;
        RecordWriter writer(record);
        e.state->DescribeFields(writer);
        // A described field wins over a carried one of the same name. With nothing to carry,
        // unknownFields is null and the block is skipped.
        if (e.unknownFields.is_object())
            for (const auto& [name, value] : e.unknownFields.items())
                if (!record.contains(name))
                    record[name] = value;
        states[e.key] = std::move(record);
    }
    ordered_json root = ordered_json::object();
    root["States"] = std::move(states);
    // dump throws when a string is not valid UTF-8.
    return root.dump(2);
}

SaveData SaveData::FromJson(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parse. A text of exactly 1,048,576
    // bytes is still accepted.
    if (text.size() > MaxFileBytes)
        throw SaveFormatError("the file is " + std::to_string(text.size()) + " bytes, more than a save file can be");
    ordered_json root;
    try {
        // The callback runs while the parser works, so deep nesting stops it early.
        // SaveFormatError is not an nlohmann exception and so passes the handler below with its
        // own message.
        root = ordered_json::parse(text, [](int depth, ordered_json::parse_event_t, ordered_json&) {
            if (depth > MaxDepth) throw SaveFormatError("the file nests deeper than a save file can");
            return true;
        });
    } catch (const ordered_json::exception& e) {
        // Parse errors, and numbers the reader cannot hold (2e308) alike.
        throw SaveFormatError(std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) throw SaveFormatError("the top level is not a JSON object");
    auto statesIt = root.find("States");
    if (statesIt == root.end() || !statesIt->is_object()) throw SaveFormatError("there is no \"States\" object");

    SaveData data;
    for (const auto& [key, value] : statesIt->items()) {
        if (value.is_null()) {
            data._states.push_back({key, nullptr, nullptr, nullptr});
            continue;
        }
        if (!value.is_object()) throw SaveFormatError("record \"" + key + "\" is not a JSON object");
        auto typeIt = value.find("$type");
        if (typeIt == value.end() || !typeIt->is_string())
            throw SaveFormatError("record \"" + key + "\" has no \"$type\"");
        const std::string tag = typeIt->get<std::string>();
        const StateTypes::Entry* owner = StateTypes::ByOwner(key);
        // Only a key with a known owner is held to one class; other keys are accepted with the tag
        // they carry.
        if (owner && owner->typeTag != tag)
            throw SaveFormatError("record \"" + key + "\" is a \"" + tag + "\", but its owner keeps a \"" +
                                  owner->typeTag + "\"");
        const StateTypes::Entry* type = StateTypes::ByTag(tag);
        if (!type) {
            // The whole object is kept, "$type" included, so that ToJson can write it back without
            // knowing its class.
            data._states.push_back({key, nullptr, value, nullptr});
            continue;
        }
        std::shared_ptr<IState> state = type->create();
        RecordReader reader(value, key, data._mended);
        state->DescribeFields(reader);
        std::vector<std::string> mended;
        // Must follow the reading, which would otherwise overwrite the corrected values. The local
        // list lets the record's key be put in front of each line.
        state->KeepInRange(mended);
        for (const std::string& m : mended)
            data._mended.push_back("record \"" + key + "\", " + m);
        // An empty result is stored as null, which ToJson takes as nothing to add.
        ordered_json unknown = reader.UnknownFields();
        data._states.push_back(
            {key, std::move(state), nullptr, unknown.empty() ? nullptr : std::move(unknown)});
    }
    return data;
}

}  // namespace Ostrel::SaveServices
