#include "game/foundation/SaveData.hpp"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <unordered_map>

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
    switch (v.type()) {
        case T::object: {
            // The source's keys are unique already: each is appended, never looked up (a look-up in
            // an ordered object is a walk through it).
            To o = To::object();
            auto& members = o.template get_ref<typename To::object_t&>();
            for (const auto& [k, x] : v.items()) {
                if constexpr (std::is_same_v<To, nlohmann::ordered_json>)
                    members.Container::emplace_back(k, Convert<To>(x));
                else
                    members.emplace(k, Convert<To>(x));
            }
            return o;
        }
        case T::array: {
            To a = To::array();
            for (const auto& x : v) a.push_back(Convert<To>(x));
            return a;
        }
        case T::string: return v.template get<std::string>();
        case T::boolean: return v.template get<bool>();
        case T::number_integer: return v.template get<std::int64_t>();
        case T::number_unsigned: return v.template get<std::uint64_t>();
        case T::number_float: return v.template get<double>();
        default: return nullptr;
    }
}
json ToPlain(const ordered_json& v) { return Convert<json>(v); }
ordered_json ToOrdered(const json& v) { return Convert<ordered_json>(v); }

// Adds a member whose key the object does not hold yet, without walking the object to look for it.
void AppendMember(ordered_json& object, std::string key, ordered_json value) {
    object.get_ref<ordered_json::object_t&>().Container::emplace_back(std::move(key), std::move(value));
}

// Builds the file's tree as the reader parses it. An ordered object looks a key up by walking its
// members, so a file of n records would cost n * n / 2 comparisons to build with the library's own
// builder; here a member is appended, and a key is looked for in a hash set of the object's keys once
// the object is larger than a few members. A key given twice keeps its first place and its last value,
// as the library does. Nesting deeper than MaxDepth is refused as the file is read.
class TreeBuilder final : public nlohmann::json_sax<ordered_json> {
public:
    ordered_json root;

    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(ordered_json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(ordered_json::object()); }
    bool key(string_t& k) override {
        _key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(ordered_json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Parse errors, and numbers the reader cannot hold (2e308) alike.
        throw SaveFormatError(std::string("not valid JSON: ") + e.what());
    }

private:
    static constexpr std::size_t kWalkedKeys = 8;  // objects up to this size are walked for a key

    struct Open_ {
        ordered_json* value;
        std::unordered_map<std::string, std::size_t> keys;  // filled once the object has kWalkedKeys
    };

    // Places `v` in the container being read, or as the root; returns where it now is.
    ordered_json* Place(ordered_json&& v) {
        if (_open.empty()) {
            root = std::move(v);
            return &root;
        }
        Open_& top = _open.back();
        if (top.value->is_array()) {
            auto& items = top.value->get_ref<ordered_json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        // The members as the list they are: a look-up through the object's own operator[] walks it.
        auto& members =
            static_cast<ordered_json::object_t::Container&>(top.value->get_ref<ordered_json::object_t&>());
        std::size_t at = members.size();
        if (members.size() <= kWalkedKeys) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == _key)
                    at = i;
        } else {
            if (top.keys.empty())
                for (std::size_t i = 0; i < members.size(); ++i)
                    top.keys.emplace(members[i].first, i);
            if (auto it = top.keys.find(_key); it != top.keys.end())
                at = it->second;
        }
        if (at < members.size()) {
            members[at].second = std::move(v);
            return &members[at].second;
        }
        if (!top.keys.empty())
            top.keys.emplace(_key, members.size());
        members.emplace_back(std::move(_key), std::move(v));
        return &members.back().second;
    }
    bool Add(ordered_json&& v) {
        Place(std::move(v));
        return true;
    }
    bool Open(ordered_json&& v) {
        if (static_cast<int>(_open.size()) >= SaveData::MaxDepth)
            throw SaveFormatError("the file nests deeper than a save file can");
        ordered_json* placed = Place(std::move(v));
        _open.push_back({placed, {}});
        return true;
    }
    bool Close() {
        _open.pop_back();
        return true;
    }

    std::vector<Open_> _open;
    std::string _key;
};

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
        AppendMember(_out, name, ToOrdered(value));
        described.emplace_back(name);
    }
    std::vector<std::string_view> described;

private:
    ordered_json& _out;
};

class RecordReader final : public Engine::FieldVisitor {
public:
    RecordReader(const ordered_json& in, std::string key, std::vector<std::string>& mended)
        : _in(in), _key(std::move(key)), _mended(mended) {}
    void Visit(const char* name, Engine::FieldSlot& slot) override {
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
        ordered_json rest = ordered_json::object();
        for (const auto& [name, value] : _in.items()) {
            if (name == "$type" || std::find(_described.begin(), _described.end(), name) != _described.end())
                continue;
            AppendMember(rest, name, value);  // the file's keys are unique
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

// A key of no owner: the owner it was probably meant for, if any. The same letters and digits in another
// case or with other separators ("levelmanager", "Level_Manager"), the same last part of a dotted name,
// a slip of one or two letters, or the record type an owner keeps.
namespace {

std::string Folded(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view LastPart(std::string_view key) {
    const auto dot = key.find_last_of('.');
    return dot == std::string_view::npos ? key : key.substr(dot + 1);
}

// Whether a and b are at most `limit` single-letter edits apart, in time linear in their length.
bool WithinEdits(std::string_view a, std::string_view b, std::size_t limit) {
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.size() - a.size() > limit)
        return false;
    const std::size_t n = a.size(), m = b.size(), far = limit + 1;
    std::vector<std::size_t> previous(m + 1, far), current(m + 1, far);
    for (std::size_t j = 0; j <= std::min(m, limit); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t from = i > limit ? i - limit : 1, to = std::min(m, i + limit);
        std::fill(current.begin(), current.end(), far);
        if (i <= limit)
            current[0] = i;
        std::size_t best = current[0];
        for (std::size_t j = from; j <= to; ++j) {
            const std::size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({far, substitute, previous[j] + 1, current[j - 1] + 1});
            best = std::min(best, current[j]);
        }
        if (best >= far)
            return false;
        std::swap(previous, current);
    }
    return previous[m] <= limit;
}

const StateTypes::Entry* ProbableOwner(const std::string& key, const ordered_json& record) {
    const std::string folded = Folded(key), foldedLast = Folded(LastPart(key));
    const std::string* type = nullptr;
    if (record.is_object())
        if (auto it = record.find("$type"); it != record.end() && it->is_string())
            type = &it->get_ref<const std::string&>();
    const auto& owners = StateTypes::All();
    for (const StateTypes::Entry& owner : owners)
        if (folded == Folded(owner.ownerKey) || foldedLast == Folded(LastPart(owner.ownerKey)))
            return &owner;
    for (const StateTypes::Entry& owner : owners) {
        const std::string ownerLast = Folded(LastPart(owner.ownerKey));
        if (foldedLast.size() >= 6 && ownerLast.size() >= 6 && WithinEdits(foldedLast, ownerLast, 2))
            return &owner;
    }
    for (const StateTypes::Entry& owner : owners)
        if (type && *type == owner.typeTag)
            return &owner;
    return nullptr;
}

}  // namespace

void SaveData::NoteUnclaimed(const std::string& key, const ordered_json& record) {
    const StateTypes::Entry* owner = ProbableOwner(key, record);
    if (!owner)
        return;  // a newer version's record, say: kept without a word
    if (_unclaimed.size() >= MaxUnclaimedNotes) {
        ++_unclaimedLeftOut;
        return;
    }
    _unclaimed.push_back("record \"" + key +
                         "\" belongs to no part of the game and is kept in the file as it is; " +
                         "it was probably meant to be \"" + owner->ownerKey + "\", which starts from " +
                         "what the file holds under that key, or from a new record");
}

std::shared_ptr<IState> SaveData::Find(std::string_view key) const {
    auto it = _index.find(std::string(key));
    return it == _index.end() ? nullptr : _states[it->second].state;
}

void SaveData::Put(const std::string& key, std::shared_ptr<IState> state) {
    if (auto it = _index.find(key); it != _index.end()) {
        // The fields of a newer version stay with the key's record.
        Entry& e = _states[it->second];
        e.state = std::move(state);
        e.kept = nullptr;
        return;
    }
    AddEntry({key, std::move(state), nullptr, nullptr});
}

void SaveData::AddEntry(Entry entry) {
    _index.emplace(entry.key, _states.size());
    _states.push_back(std::move(entry));
}

std::string SaveData::ToJson() const {
    ordered_json states = ordered_json::object();
    for (const Entry& e : _states) {
        // Keys are unique in _states: each record is appended, never looked for.
        if (!e.state) {
            AppendMember(states, e.key, e.kept);
            continue;
        }
        const std::string* tag = StateTypes::TagOf(*e.state);
        if (!tag) {
            Engine::Log::Error(
                "SAVE: the record under \"{}\" has no \"$type\" in the save table; it is not written", e.key);
            continue;
        }
        ordered_json record = ordered_json::object();
        AppendMember(record, "$type", *tag);
        RecordWriter writer(record);
        e.state->DescribeFields(writer);
        if (e.unknownFields.is_object())
            for (const auto& [name, value] : e.unknownFields.items())
                if (name != "$type" && std::find(writer.described.begin(), writer.described.end(), name) ==
                                           writer.described.end())
                    AppendMember(record, name, value);
        AppendMember(states, e.key, std::move(record));
    }
    ordered_json root = ordered_json::object();
    AppendMember(root, "States", std::move(states));
    // The reader takes MaxFileBytes at most, and nothing is written that it would refuse: the indented
    // text the file normally has, the same without blanks when that would be too long (a list grown to
    // thousands of entries takes a line each), or nothing.
    std::string text = root.dump(2);
    if (text.size() <= MaxFileBytes)
        return text;
    const std::size_t indented = text.size();
    text = root.dump();
    if (text.size() <= MaxFileBytes)
        return text;
    throw SaveTooLargeError("the records take " + std::to_string(text.size()) + " bytes (" +
                            std::to_string(indented) + " indented), more than the " +
                            std::to_string(MaxFileBytes) + " bytes a save file can be");
}

SaveData SaveData::FromJson(std::string_view text) {
    if (text.size() > MaxFileBytes)
        throw SaveFormatError("the file is " + std::to_string(text.size()) + " bytes, more than a save file can be");
    TreeBuilder builder;
    try {
        ordered_json::sax_parse(text, &builder);
    } catch (const ordered_json::exception& e) {
        throw SaveFormatError(std::string("not valid JSON: ") + e.what());
    }
    ordered_json& root = builder.root;
    if (!root.is_object()) throw SaveFormatError("the top level is not a JSON object");
    auto statesIt = root.find("States");
    if (statesIt == root.end() || !statesIt->is_object()) throw SaveFormatError("there is no \"States\" object");

    SaveData data;
    for (const auto& [key, value] : statesIt->items()) {
        if (!StateTypes::ByOwner(key))
            data.NoteUnclaimed(key, value);
        if (value.is_null()) {
            data.AddEntry({key, nullptr, nullptr, nullptr});
            continue;
        }
        if (!value.is_object()) throw SaveFormatError("record \"" + key + "\" is not a JSON object");
        auto typeIt = value.find("$type");
        if (typeIt == value.end() || !typeIt->is_string())
            throw SaveFormatError("record \"" + key + "\" has no \"$type\"");
        const std::string tag = typeIt->get<std::string>();
        const StateTypes::Entry* owner = StateTypes::ByOwner(key);
        if (owner && owner->typeTag != tag)
            throw SaveFormatError("record \"" + key + "\" is a \"" + tag + "\", but its owner keeps a \"" +
                                  owner->typeTag + "\"");
        const StateTypes::Entry* type = StateTypes::ByTag(tag);
        if (!type) {
            data.AddEntry({key, nullptr, value, nullptr});
            continue;
        }
        std::shared_ptr<IState> state = type->create();
        RecordReader reader(value, key, data._mended);
        state->DescribeFields(reader);
        std::vector<std::string> mended;
        state->KeepInRange(mended);
        for (const std::string& m : mended)
            data._mended.push_back("record \"" + key + "\", " + m);
        ordered_json unknown = reader.UnknownFields();
        data.AddEntry({key, std::move(state), nullptr, unknown.empty() ? nullptr : std::move(unknown)});
    }
    return data;
}

}  // namespace Ostrel::SaveServices
