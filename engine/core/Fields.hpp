#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.hpp"

namespace Engine {

class GameObject;
class Component;
class Runtime;
class Transform;

// A field value that does not fit its field; `what` says what was expected.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number of the right kind that its field cannot hold (2^64 - 1 in an int).
class FieldRangeError : public FieldError {
public:
    using FieldError::FieldError;
};

// Names for an enumeration's values in data files. Specialise with a table:
//   template <> struct EnumNames<Skin> { static constexpr std::array names{ ... }; };
// Without a table the values are read and written as integers.
template <class E>
struct EnumNames;

// Resolves "path" strings of object references while a scene or template is read.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object at `path`, or nullptr. Paths are '/'-separated names from the file's top level.
    virtual GameObject* ResolveObject(std::string_view path) = 0;
    // A template asset (referenced as {"template": "name"}), or nullptr.
    virtual GameObject* ResolveTemplate(std::string_view name) = 0;
    // The runtime whose data assets ({"asset": "name"}) the file may name; nullptr where there is none.
    virtual Runtime* GetRuntime() const { return nullptr; }
    // The file's objects are all made before any reference is resolved; assignments wait here.
    std::vector<std::function<void()>> pending;
};


// One described field, with what it takes to read it from data, write it, and re-point its
// references after a copy.
class FieldSlot {
public:
    virtual ~FieldSlot() = default;
    virtual void Read(const nlohmann::json& value, ReferenceResolver& refs) = 0;
    virtual void Write(nlohmann::json& out) const = 0;
    virtual void Remap(const CopyMap& map) = 0;
    // False when Remap can never change the field (numbers, texts, assets, ...): a copied component
    // with no field that may refer to an object is not walked after a copy.
    virtual bool HoldsReferences() const { return true; }
    // Assigns the value of a slot of the same type (template copies of non-copyable components).
    virtual void CopyFrom(const FieldSlot& other) = 0;
    virtual std::unique_ptr<FieldSlot> Clone() const = 0;
};

// The bounds of a designer's number, given where its field is described:
//   f("coinCount", coinCount, Engine::Range(0, 50));
//   f("sizeDelta", sizeDelta, Engine::Range(-10000.0f, 10000.0f));  // each number of a vector
// Every count, duration and size that data sets has one, so that no file can ask for what a phone
// could not make, show or wait for (a countdown of 1e38 seconds, a million coins in flight). A value
// outside it is refused as it is read: FieldRangeError "expected a number from 0 to 50, got 1e+06",
// which the loader reports with its file, object, component and field.
template <class T>
struct Range {
    T low;
    T high;
    constexpr Range(T lowest, T highest) : low(lowest), high(highest) {}
};

// The most entries of a list, or bytes of a text, that data may give a field:
//   f("slots", slots, Engine::MaxSize(64));
struct MaxSize {
    std::size_t most;
    constexpr explicit MaxSize(std::size_t n) : most(n) {}
};

// Walks a component's fields. Components declare each field once, in order:
//   void DescribeFields(Engine::FieldVisitor& f) override { f("health", health); f("speed", speed); }
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const char* name, FieldSlot& slot) = 0;

    template <class T>
    void operator()(const char* name, T& field);
    // A number (or each number of a vector) that must lie within `range`.
    template <class T, class B>
    void operator()(const char* name, T& field, Range<B> range);
    // A list or a text of at most `size` entries or bytes.
    template <class T>
    void operator()(const char* name, T& field, MaxSize size);
};

// Reading, writing and re-pointing one type of field. Specialise for further types.
template <class T, class = void>
struct FieldTraits;

namespace Detail {
std::string JsonKind(const nlohmann::json& j);
[[noreturn]] void FieldMismatch(std::string_view expected, const nlohmann::json& got);
// Throws FieldRangeError: "expected <expected>, got <the value>".
[[noreturn]] void FieldOutOfRange(std::string_view expected, const nlohmann::json& got);
GameObject* RefTarget(const nlohmann::json& value, ReferenceResolver& refs, std::string& description);
std::string RefDescription(const Object* object);
}  // namespace Detail

}  // namespace Engine

#include "engine/core/FieldTraits.hpp"

namespace Engine {

template <class T>
class TypedSlot final : public FieldSlot {
public:
    explicit TypedSlot(T& field) : _field(field) {}
    void Read(const nlohmann::json& value, ReferenceResolver& refs) override {
        FieldTraits<T>::Read(_field, value, refs);
    }
    void Write(nlohmann::json& out) const override { FieldTraits<T>::Write(_field, out); }
    void Remap(const CopyMap& map) override { FieldTraits<T>::Remap(_field, map); }
    bool HoldsReferences() const override { return Detail::HoldsReferences<T>(); }
    void CopyFrom(const FieldSlot& other) override {
        if (auto* o = dynamic_cast<const TypedSlot*>(&other)) _field = o->_field;
    }
    std::unique_ptr<FieldSlot> Clone() const override { return std::make_unique<TypedSlot>(_field); }

private:
    T& _field;
};

template <class T>
void FieldVisitor::operator()(const char* name, T& field) {
    TypedSlot<T> slot(field);
    Visit(name, slot);
}

namespace Detail {
// A field's slot that checks the value it has read: `check(field, value)` throws FieldRangeError.
template <class T, class Check>
class CheckedSlot final : public FieldSlot {
public:
    CheckedSlot(T& field, Check check) : _field(field), _check(check) {}
    void Read(const nlohmann::json& value, ReferenceResolver& refs) override {
        FieldTraits<T>::Read(_field, value, refs);
        _check(_field, value);
    }
    void Write(nlohmann::json& out) const override { FieldTraits<T>::Write(_field, out); }
    void Remap(const CopyMap& map) override { FieldTraits<T>::Remap(_field, map); }
    bool HoldsReferences() const override { return Detail::HoldsReferences<T>(); }
    void CopyFrom(const FieldSlot& other) override {
        if (auto* o = dynamic_cast<const CheckedSlot*>(&other))
            _field = o->_field;
    }
    std::unique_ptr<FieldSlot> Clone() const override {
        return std::make_unique<CheckedSlot>(_field, _check);
    }

private:
    T& _field;
    Check _check;
};

std::string RangeText(double low, double high);
[[noreturn]] void OutsideRange(double low, double high, const nlohmann::json& got);
[[noreturn]] void OverSize(std::size_t most, std::size_t size, bool text);

template <class T, class B>
void CheckRange(const T& field, Range<B> range, const nlohmann::json& got) {
    if constexpr (std::is_arithmetic_v<T>) {
        if (!(field >= static_cast<T>(range.low) && field <= static_cast<T>(range.high)))
            OutsideRange(static_cast<double>(range.low), static_cast<double>(range.high), got);
    } else {
        for (glm::length_t i = 0; i < T::length(); ++i)
            if (!(field[i] >= range.low && field[i] <= range.high))
                OutsideRange(static_cast<double>(range.low), static_cast<double>(range.high), got);
    }
}
}  // namespace Detail

template <class T, class B>
void FieldVisitor::operator()(const char* name, T& field, Range<B> range) {
    auto check = [range](const T& value, const nlohmann::json& got) {
        Detail::CheckRange(value, range, got);
    };
    Detail::CheckedSlot<T, decltype(check)> slot(field, check);
    Visit(name, slot);
}

template <class T>
void FieldVisitor::operator()(const char* name, T& field, MaxSize size) {
    auto check = [size](const T& value, const nlohmann::json&) {
        if (value.size() > size.most)
            Detail::OverSize(size.most, value.size(), std::is_same_v<T, std::string>);
    };
    Detail::CheckedSlot<T, decltype(check)> slot(field, check);
    Visit(name, slot);
}

}  // namespace Engine
