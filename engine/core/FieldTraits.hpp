/*
 * Converts single fields to and from JSON and re-points their object references after a copy,
 * picking the conversion at compile time from the field's type. FieldVisitor wraps a field in a
 * TypedSlot, which forwards to the matching traits; vectors and records call the traits of their
 * elements and fields in turn. A value that does not fit throws FieldError. References take two
 * steps: Read checks the shape and queues an assignment in the resolver's pending list, so the
 * field must stay at its address until that list has run.
 */
#pragma once

// Field types that scene and template files can set. Included by Fields.hpp.

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <limits>

#include "engine/core/GameObject.hpp"
#include "engine/core/TypeName.hpp"

namespace Engine {

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static void Read(T& field, const nlohmann::json& v, ReferenceResolver&) {
        // bool counts as integral, so it is split off first; 0 and 1 are not taken for false and
        // true.
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) Detail::FieldMismatch("true or false", v);
            field = v.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            // Holds for signed and unsigned JSON integers but not for floats, so 3.0 is refused.
            if (!v.is_number_integer()) Detail::FieldMismatch("a whole number", v);
            // Numbers above the largest long long come as unsigned: read as a long long they would
            // wrap round to negative ones (2^64 - 1 to -1) and pass the check below.
            if (v.is_number_unsigned()) {
                const auto u = v.get<unsigned long long>();
                // For a uint8_t the limit is 255: 300 throws, 200 is stored.
                if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                    Detail::FieldOutOfRange(WholeRange(), v);
                field = static_cast<T>(u);
                return;
            }
            const auto n = v.get<long long>();
            // The upper bound is compared as unsigned because the largest unsigned long long would
            // become -1 as a long long. n > 0 keeps negative numbers out of that comparison, where
            // they would look huge. An int8_t refuses -200 here, an unsigned type -1.
            if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (n > 0 && static_cast<unsigned long long>(n) > static_cast<unsigned long long>(std::numeric_limits<T>::max())))
                Detail::FieldOutOfRange(WholeRange(), v);
            field = static_cast<T>(n);
        } else {
            if (!v.is_number()) Detail::FieldMismatch("a number", v);
            // A double beyond a float's range has no float value to become.
            if constexpr (std::is_same_v<T, float>) {
                const double d = v.get<double>();
                // 1e39 is a valid double but above the float limit of about 3.4e38, so it throws.
                // The lower bound is -max() because min() is the smallest positive normal float.
                if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max())
                    Detail::FieldOutOfRange("a number in a float's range", v);
            }
            field = v.get<T>();
        }
    }
    // "a whole number from -2147483648 to 2147483647"
    static std::string WholeRange() {
        return "a whole number from " + std::to_string(+std::numeric_limits<T>::min()) + " to " +
               std::to_string(+std::numeric_limits<T>::max());
    }
    static void Write(const T& field, nlohmann::json& out) { out = field; }
    static void Remap(T&, const CopyMap&) {}
    // Goes with the empty Remap: HoldsReferences then answers false, and a component with only
    // such fields is not walked after a copy. Traits whose Remap does something must not set this
    // to true.
    static constexpr bool NoReferences = true;
};

template <>
struct FieldTraits<std::string> {
    static void Read(std::string& field, const nlohmann::json& v, ReferenceResolver&) {
        if (!v.is_string()) Detail::FieldMismatch("a string", v);
        field = v.get<std::string>();
    }
    static void Write(const std::string& field, nlohmann::json& out) { out = field; }
    static void Remap(std::string&, const CopyMap&) {}
    static constexpr bool NoReferences = true;
};

namespace Detail {
// Needs room for N floats at out. They are stored one by one: if the third element is a string,
// the first two are already in place when it throws.
template <int N>
void ReadFloats(float* out, const nlohmann::json& v, std::string_view expected) {
    if (!v.is_array() || v.size() != N) FieldMismatch(expected, v);
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number()) FieldMismatch(expected, v);
        out[i] = v[i].get<float>();
    }
}
}  // namespace Detail

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(V& field, const nlohmann::json& v, ReferenceResolver&) {
        static const std::string expected = "an array of " + std::to_string(N) + " numbers";
        Detail::ReadFloats<N>(&field[0], v, expected);
    }
    static void Write(const V& field, nlohmann::json& out) {
        out = nlohmann::json::array();
        for (glm::length_t i = 0; i < N; ++i) out.push_back(field[i]);
    }
    static void Remap(V&, const CopyMap&) {}
    static constexpr bool NoReferences = true;
};

// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<glm::quat> {
    static void Read(glm::quat& field, const nlohmann::json& v, ReferenceResolver&);
    static void Write(const glm::quat& field, nlohmann::json& out);
    static void Remap(glm::quat&, const CopyMap&) {}
    static constexpr bool NoReferences = true;
};

// EnumNames has no general definition, so this holds only for enums with a table. The table must
// be visible before the enum is first used as a field.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::names; };

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static void Read(E& field, const nlohmann::json& v, ReferenceResolver& refs) {
        if constexpr (NamedEnum<E>) {
            if (v.is_string()) {
                const auto name = v.get<std::string>();
                // The position in the table is the enum's value, so names must stand in value
                // order from 0 without gaps: in {"idle", "walk"}, "walk" gives 1.
                for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i)
                    if (name == EnumNames<E>::names[i]) {
                        field = static_cast<E>(i);
                        return;
                    }
                std::string expected = "one of";
                for (auto n : EnumNames<E>::names) expected += std::string(" \"") + std::string(n) + "\"";
                Detail::FieldMismatch(expected, v);
            }
        }
        // Numbers come here even for enums with names, since Write stores integers. The range
        // checked is that of the underlying type.
        U raw{};
        FieldTraits<U>::Read(raw, v, refs);
        field = static_cast<E>(raw);
    }
    // Written as the integer code: that is what stored files keep, whatever names data files use.
    static void Write(const E& field, nlohmann::json& out) { out = static_cast<U>(field); }
    static void Remap(E&, const CopyMap&) {}
    static constexpr bool NoReferences = true;
};

// References: null, "path/from/top", or {"template": "name"} for a template asset. Component
// references name the object; the first component of the field's type on it is taken.
template <class T>
struct FieldTraits<Ref<T>> {
    static T* Pick(GameObject* object) {
        if (!object) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return object;
        } else {
            return object->GetComponent<T>();
        }
    }
    static void Read(Ref<T>& field, const nlohmann::json& v, ReferenceResolver& refs) {
        field = nullptr;
        if (v.is_null()) return;
        // RefTarget relies on this shape later. contains comes before v["template"] because a
        // const JSON object must not be indexed by a missing key.
        if (!v.is_string() && !(v.is_object() && v.contains("template") && v["template"].is_string()))
            Detail::FieldMismatch("null, an object path or {\"template\": name}", v);
        // v is copied, so the parsed JSON need not outlive this call; field and refs are held by
        // reference and must still exist when the list runs. What is thrown inside gets no field
        // name or element number from the enclosing Read calls, which have returned by then.
        refs.pending.push_back([&field, v, &refs] {
            std::string description;
            GameObject* object = Detail::RefTarget(v, refs, description);
            if (!object) throw FieldError("expected " + description + ", but there is no such object");
            T* target = Pick(object);
            if (!target)
                throw FieldError("expected " + description + " with a " + std::string(ShortTypeName<T>()) +
                                 ", but it has none");
            field = target;
        });
    }
    static void Write(const Ref<T>& field, nlohmann::json& out) {
        if (!field) {
            out = nullptr;
            return;
        }
        out = Detail::RefDescription(field.Get());
    }
    static void Remap(Ref<T>& field, const CopyMap& map) {
        T* current = field.Get();
        if (!current) return;
        // The map holds what was copied; a reference to anything else keeps its target. The cast
        // back to T* is unchecked, so an object must be paired with a copy of its own type.
        auto it = map.find(static_cast<const Object*>(current));
        if (it != map.end()) field = static_cast<T*>(it->second);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(std::vector<T>& field, const nlohmann::json& v, ReferenceResolver& refs) {
        if (!v.is_array()) Detail::FieldMismatch("an array", v);
        // Clearing first gives fresh elements, so a record that leaves out a key gets the default
        // and not an old value. The full size is set before reading because queued reference
        // assignments point into the elements; growing the vector before they run would leave them
        // dangling.
        field.clear();
        field.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                // Errors gain the index, as in "element 2: expected a number, got null".
                // FieldRangeError is caught first because it derives from FieldError and would
                // otherwise lose its type.
                FieldTraits<T>::Read(field[i], v[i], refs);
            } catch (const FieldRangeError& e) {
                throw FieldRangeError("element " + std::to_string(i) + ": " + e.what());
            } catch (const FieldError& e) {
                throw FieldError("element " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    static void Write(const std::vector<T>& field, nlohmann::json& out) {
        out = nlohmann::json::array();
        for (const T& e : field) {
            nlohmann::json j;
            FieldTraits<T>::Write(e, j);
            out.push_back(std::move(j));
        }
    }
    static void Remap(std::vector<T>& field, const CopyMap& map) {
        for (T& e : field) FieldTraits<T>::Remap(e, map);
    }
};

// Plain records with their own DescribeFields(FieldVisitor&), read from JSON objects.
template <class T>
concept DescribedRecord = std::is_class_v<T> && requires(T& t, FieldVisitor& v) { t.DescribeFields(v); } &&
                          !std::is_base_of_v<Component, T>;

namespace Detail {
// The record comes as a callback that shows its fields to a visitor, so these functions need not
// be templates.
void ReadRecord(const std::function<void(FieldVisitor&)>& describe, const nlohmann::json& v,
                ReferenceResolver& refs);
void WriteRecord(const std::function<void(FieldVisitor&)>& describe, nlohmann::json& out);
void RemapRecord(const std::function<void(FieldVisitor&)>& describe, const CopyMap& map);
}  // namespace Detail

namespace Detail {
bool RecordHoldsReferences(const std::function<void(FieldVisitor&)>& describe);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Whether a field of type T may refer to an object, so that a copy has to re-point it. Types whose
// traits say NoReferences never do; a record does when one of its fields may; anything else may.
template <class T>
bool HoldsReferences() {
    if constexpr (requires { FieldTraits<T>::NoReferences; }) {
        return !FieldTraits<T>::NoReferences;
    } else if constexpr (IsVector<T>::value) {
        return HoldsReferences<typename T::value_type>();
    } else if constexpr (DescribedRecord<T> && std::is_default_constructible_v<T>) {
        // Worked out once per type on a default-made probe, then kept. DescribeFields must
        // therefore show the same fields whatever the object's values are.
        static const bool holds = RecordHoldsReferences([](FieldVisitor& f) {
            T probe{};
            probe.DescribeFields(f);
        });
        return holds;
    } else {
        // Ref<T> ends up here, as do records without a default constructor. A needless walk only
        // costs time, while a wrong false would leave references pointing at the originals.
        return true;
    }
}
}  // namespace Detail

template <DescribedRecord T>
struct FieldTraits<T> {
    static void Read(T& field, const nlohmann::json& v, ReferenceResolver& refs) {
        Detail::ReadRecord([&](FieldVisitor& f) { field.DescribeFields(f); }, v, refs);
    }
    static void Write(const T& field, nlohmann::json& out) {
        // DescribeFields is not const because it also serves reading. The writer calls only
        // FieldSlot::Write, so the record stays unchanged as long as DescribeFields does nothing
        // but visit.
        Detail::WriteRecord([&](FieldVisitor& f) { const_cast<T&>(field).DescribeFields(f); }, out);
    }
    static void Remap(T& field, const CopyMap& map) {
        Detail::RemapRecord([&](FieldVisitor& f) { field.DescribeFields(f); }, map);
    }
};

}  // namespace Engine
