/*
 * Finds component entries by name or by type, with a small table of recent type lookups in front
 * of the type map. _entries owns each entry on the heap, so the raw pointers in the maps and the
 * table stay valid while the vector grows.
 */
#include "engine/core/ComponentRegistry.hpp"

#include <algorithm>
#include <cstdint>

namespace Engine {

void ComponentRegistry::Add(std::type_index type, Entry entry) {
    auto owned = std::make_unique<Entry>(std::move(entry));
    Entry* e = owned.get();
    _entries.push_back(std::move(owned));
    _byName[e->name] = e;
    _byType[type] = e;
    // The table also remembers types that were not found, so a type looked up before it was
    // registered would otherwise stay missing.
    _recent.fill({});
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::type_info& type) const {
    // Open addressing from the place the address hashes to (its top six bits pick one of the 64); a
    // full neighbourhood gives up its first place.
    static_assert(RecentCount == 64);
    const std::size_t home =
        static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(&type) * 0x9E3779B97F4A7C15ull) >> 58);
    Recent* free = nullptr;
    for (std::size_t probe = 0; probe < RecentProbes; ++probe) {
        // The modulo wraps the probes around the end: home 62 tries 62, 63, 0 and 1.
        Recent& r = _recent[(home + probe) % RecentCount];
        if (r.type == &type) return r.entry;
        if (!r.type && !free) free = &r;
    }
    auto it = _byType.find(std::type_index(type));
    const Entry* found = it == _byType.end() ? nullptr : it->second;
    *(free ? free : &_recent[home]) = {&type, found};
    return found;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& e : _entries) names.push_back(e->name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Engine
