/*
 * Keeps a per-thread table that ties an owner's key and class to the tag, class and factory of its
 * saved record. Add fills it, and the look-ups are linear scans that hand out pointers into the
 * table, so a later Add may leave such a pointer dangling.
 */
#include "game/foundation/StateTypes.hpp"

#include <algorithm>
#include <vector>

namespace Ostrel::SaveServices {

namespace {
std::vector<StateTypes::Entry>& TheTable() {
    // Each thread registers its own: every runtime's set-up fills it, whatever thread it runs on.
    thread_local std::vector<StateTypes::Entry> table;
    return table;
}
}  // namespace

void StateTypes::Add(std::string ownerKey, std::string tag, const std::type_info& ownerType,
                     const std::type_info& stateType, std::function<std::shared_ptr<IState>()> create) {
    auto& entries = TheTable();
    // One call may drop two entries, one matching by key and another by class. This has to run
    // before ownerKey is moved from below.
    std::erase_if(entries,
                  [&](const Entry& e) { return e.ownerKey == ownerKey || *e.ownerType == ownerType; });
    entries.push_back({std::move(ownerKey), std::move(tag), &ownerType, &stateType, std::move(create)});
}

const std::vector<StateTypes::Entry>& StateTypes::All() {
    return TheTable();
}

const StateTypes::Entry* StateTypes::ByTag(std::string_view tag) {
    for (const Entry& e : TheTable())
        if (e.typeTag == tag) return &e;
    return nullptr;
}

const StateTypes::Entry* StateTypes::ByOwner(std::string_view ownerKey) {
    for (const Entry& e : TheTable())
        if (e.ownerKey == ownerKey) return &e;
    return nullptr;
}

const StateTypes::Entry* StateTypes::ByOwnerType(const std::type_info& owner) {
    for (const Entry& e : TheTable())
        if (*e.ownerType == owner) return &e;
    return nullptr;
}

// When owners share a record class, the entry that comes first in the table answers.
const std::string* StateTypes::TagOf(const IState& state) {
    for (const Entry& e : TheTable())
        if (*e.stateType == typeid(state)) return &e.typeTag;
    return nullptr;
}

}  // namespace Ostrel::SaveServices
