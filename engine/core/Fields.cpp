/*
 * Runs the non-template half of field reading and writing: it builds the error texts for rejected
 * values, finds the objects that references name, and walks nested records. A record is described
 * by a callback that hands each field to a FieldVisitor; four small visitors turn that one
 * description into reading, writing, re-pointing references or asking whether there are any.
 * Failures leave as FieldError or FieldRangeError, so a caller gets the reason as text and needs
 * no return code to check.
 */
#include "engine/core/Fields.hpp"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Transform.hpp"

namespace Engine {

namespace Detail {

std::string JsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "the number " + j.dump();
        case nlohmann::json::value_t::string: {
            std::string s = j.get<std::string>();
            // Long texts are cut to their first 40 bytes so that one bad value cannot swamp the
            // message.
            if (s.size() > 40) s = s.substr(0, 40) + "...";
            return "the string \"" + s + "\"";
        }
        case nlohmann::json::value_t::array: return "an array of " + std::to_string(j.size());
        case nlohmann::json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

void FieldMismatch(std::string_view expected, const nlohmann::json& got) {
    throw FieldError("expected " + std::string(expected) + ", got " + JsonKind(got));
}

void FieldOutOfRange(std::string_view expected, const nlohmann::json& got) {
    throw FieldRangeError("expected " + std::string(expected) + ", got " + got.dump());
}

std::string RangeText(double low, double high) {
    return fmt::format("from {} to {}", low, high);
}

void OutsideRange(double low, double high, const nlohmann::json& got) {
    std::string shown = got.dump();
    if (shown.size() > 60)
        shown = shown.substr(0, 60) + "...";
    // The wording follows the data, not the field: 70 against 0 to 50 gives "expected a number
    // from 0 to 50, got 70", while an array such as [1,70] gives "expected numbers from 0 to 50,
    // got [1,70]".
    throw FieldRangeError((got.is_array() ? "expected numbers " : "expected a number ") +
                          RangeText(low, high) + ", got " + shown);
}

void OverSize(std::size_t most, std::size_t size, bool text) {
    throw FieldRangeError(text ? fmt::format("expected a text of at most {} bytes, got {} bytes", most, size)
                               : fmt::format("expected at most {} entries, got {}", most, size));
}

// The value must already be known to be a string or an object with a string under "template"; this
// is not checked here. `description` is filled before the lookup, so the caller can name the
// reference even when the result is nullptr.
GameObject* RefTarget(const nlohmann::json& value, ReferenceResolver& refs, std::string& description) {
    if (value.is_string()) {
        const auto path = value.get<std::string>();
        description = "an object at \"" + path + "\"";
        return refs.ResolveObject(path);
    }
    const auto name = value["template"].get<std::string>();
    description = "the template \"" + name + "\"";
    return refs.ResolveTemplate(name);
}

// A null pointer fails both casts and gives "?", as does an object of neither type.
std::string RefDescription(const Object* object) {
    if (auto* o = dynamic_cast<const GameObject*>(object)) return o->GetName();
    if (auto* c = dynamic_cast<const Component*>(object)) return c->GetName();
    return "?";
}

namespace {
class RecordReader final : public FieldVisitor {
public:
    RecordReader(const nlohmann::json& v, ReferenceResolver& refs) : _v(v), _refs(refs) {}
    void Visit(const char* name, FieldSlot& slot) override {
        // Noted before the lookup, so a described field counts as known even when the data omits
        // it; the omitted field keeps its present value.
        known.emplace_back(name);
        auto it = _v.find(name);
        if (it == _v.end()) return;
        try {
            slot.Read(*it, _refs);
        } catch (const FieldError& e) {
            // Each level puts its field name in front, so an error inside nested records reads as
            // a path from the outermost field inwards.
            throw FieldError(std::string("\"") + name + "\": " + e.what());
        }
    }
    std::vector<std::string> known;

private:
    const nlohmann::json& _v;
    ReferenceResolver& _refs;
};

class RecordWriter final : public FieldVisitor {
public:
    explicit RecordWriter(nlohmann::json& out) : _out(out) {}
    // Indexing creates the member as null and the slot then fills it in place.
    void Visit(const char* name, FieldSlot& slot) override { slot.Write(_out[name]); }

private:
    nlohmann::json& _out;
};

class RecordRemapper final : public FieldVisitor {
public:
    explicit RecordRemapper(const CopyMap& map) : _map(map) {}
    void Visit(const char*, FieldSlot& slot) override { slot.Remap(_map); }

private:
    const CopyMap& _map;
};

class ReferenceProbe final : public FieldVisitor {
public:
    // Once one slot has said yes, the rest are not asked.
    void Visit(const char*, FieldSlot& slot) override { found = found || slot.HoldsReferences(); }
    bool found = false;
};
}  // namespace

void ReadRecord(const std::function<void(FieldVisitor&)>& describe, const nlohmann::json& v,
                ReferenceResolver& refs) {
    if (!v.is_object()) FieldMismatch("an object", v);
    RecordReader reader(v, refs);
    describe(reader);
    // Possible only after `describe` has run, since that fills `known`. With fields "x" and "y",
    // the data {"x":1,"z":2} sets x, leaves y alone and then throws for "z"; fields read before a
    // throw stay changed.
    for (const auto& [key, value] : v.items())
        if (std::find(reader.known.begin(), reader.known.end(), key) == reader.known.end())
            throw FieldError("unknown field \"" + key + "\"");
}

void WriteRecord(const std::function<void(FieldVisitor&)>& describe, nlohmann::json& out) {
    // Drops whatever `out` held and makes a record without fields come out as {} instead of null.
    out = nlohmann::json::object();
    RecordWriter writer(out);
    describe(writer);
}

void RemapRecord(const std::function<void(FieldVisitor&)>& describe, const CopyMap& map) {
    RecordRemapper remapper(map);
    describe(remapper);
}

bool RecordHoldsReferences(const std::function<void(FieldVisitor&)>& describe) {
    ReferenceProbe probe;
    describe(probe);
    return probe.found;
}

}  // namespace Detail

void FieldTraits<glm::quat>::Read(glm::quat& field, const nlohmann::json& v, ReferenceResolver&) {
    glm::vec3 degrees;
    Detail::ReadFloats<3>(&degrees[0], v, "Euler angles in degrees, [x, y, z]");
    // Assigned only once all the angles are read, so a throw from ReadFloats leaves the old
    // rotation in place.
    field = Transform::FromEuler(degrees);
}

void FieldTraits<glm::quat>::Write(const glm::quat& field, nlohmann::json& out) {
    // Several angle triples describe one rotation, so the numbers written may differ from those
    // once read.
    const glm::vec3 e = Transform::ToEuler(field);
    out = nlohmann::json::array({e.x, e.y, e.z});
}

}  // namespace Engine
