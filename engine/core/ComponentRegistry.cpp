#include "engine/core/ComponentRegistry.hpp"

#include <algorithm>

namespace Engine {

void ComponentRegistry::Add(std::type_index type, Entry entry) {
    auto owned = std::make_unique<Entry>(std::move(entry));
    Entry* e = owned.get();
    _entries.push_back(std::move(owned));
    _byName[e->name] = e;
    _byType[type] = e;
    _recent.clear();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::type_info& type) const {
    for (const auto& [info, entry] : _recent)
        if (info == &type) return entry;
    auto it = _byType.find(std::type_index(type));
    const Entry* found = it == _byType.end() ? nullptr : it->second;
    if (_recent.size() == RecentCount) _recent.erase(_recent.begin());
    _recent.emplace_back(&type, found);
    return found;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& e : _entries) names.push_back(e->name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Engine
