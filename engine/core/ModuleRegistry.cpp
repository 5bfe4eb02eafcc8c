/*
 * Keeps each module both in a table indexed by slot, for lookups, and in a list that gives the
 * teardown order. Take and Clear remove it from both before destroying it, so a destructor may
 * call back into the registry.
 */
#include "engine/core/ModuleRegistry.hpp"

#include <algorithm>
#include <atomic>

namespace Engine {

std::size_t Detail::NextModuleSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void ModuleRegistry::Put(std::size_t slot, void* module, void (*destroy)(void*)) {
    Take(slot);
    // Slot numbers are shared by all registries: if the first module here has slot 5, the table
    // grows to 6 with nulls before it.
    if (slot >= _slots.size())
        _slots.resize(slot + 1, nullptr);
    _slots[slot] = module;
    // A replacement joins at the end, so it is torn down as the newest.
    _order.push_back({slot, module, destroy});
}

void ModuleRegistry::Take(std::size_t slot) {
    if (slot >= _slots.size() || !_slots[slot])
        return;
    const auto it =
        std::find_if(_order.begin(), _order.end(), [&](const Entry& e) { return e.slot == slot; });
    const Entry entry = *it;
    _order.erase(it);
    // Out of reach before it goes: its destructor, and whatever it calls, finds it no more.
    _slots[slot] = nullptr;
    entry.destroy(entry.module);
}

void ModuleRegistry::Clear() {
    while (!_order.empty()) {
        const Entry entry = _order.back();
        _order.pop_back();
        _slots[entry.slot] = nullptr;
        entry.destroy(entry.module);
    }
}

}  // namespace Engine
