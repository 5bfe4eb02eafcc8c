#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/TypeName.hpp"

namespace Engine {

// The component types that data files may name, and how to make and copy each.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;  // the name data files use: the class name without namespace
        std::function<std::unique_ptr<Component>()> create;
        // Copy-constructs from an original, or nullptr when the type cannot be copied that way.
        std::function<std::unique_ptr<Component>(const Component&)> copy;
        // Whether one of the type's fields may refer to an object: -1 until the first copy finds out.
        mutable int holdsReferences = -1;
    };

    template <class T>
    void Register(std::string name = {}) {
        static_assert(std::is_base_of_v<Component, T>);
        Entry e;
        e.name = name.empty() ? ShortTypeName<T>() : std::move(name);
        if constexpr (std::is_default_constructible_v<T>) e.create = [] { return std::make_unique<T>(); };
        if constexpr (std::is_copy_constructible_v<T>)
            e.copy = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
        Add(std::type_index(typeid(T)), std::move(e));
    }

    const Entry* Find(std::string_view name) const;
    const Entry* Find(const std::type_info& type) const;
    std::vector<std::string> Names() const;

private:
    void Add(std::type_index type, Entry entry);

    std::vector<std::unique_ptr<Entry>> _entries;
    std::unordered_map<std::string, Entry*> _byName;
    std::unordered_map<std::type_index, Entry*> _byType;
    // The types looked up last, by the address of their type_info, each in the place its address
    // picks: a template copy asks for the same few types hundreds of times, and hashing a type's name
    // each time costs more than the copy.
    static constexpr std::size_t RecentCount = 64;  // a power of two: see Find
    static constexpr std::size_t RecentProbes = 4;
    struct Recent {
        const std::type_info* type = nullptr;
        const Entry* entry = nullptr;
    };
    mutable std::array<Recent, RecentCount> _recent{};
};

}  // namespace Engine
