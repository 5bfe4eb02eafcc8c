#include "game/foundation/StateTypes.hpp"

#include <vector>

namespace Ostrel::SaveServices {

namespace {
struct Table {
    std::vector<std::unique_ptr<StateTypes::Entry>> entries;
};
Table& TheTable() {
    static Table table;
    return table;
}
}  // namespace

void StateTypes::Add(const std::string& ownerKey, std::string tag, const std::type_info& type,
                     std::function<std::shared_ptr<IState>()> create) {
    auto& entries = TheTable().entries;
    for (auto& e : entries)
        if (e->ownerKey == ownerKey) {
            e->typeTag = std::move(tag);
            e->type = &type;
            e->create = std::move(create);
            return;
        }
    auto e = std::make_unique<Entry>();
    e->typeTag = std::move(tag);
    e->ownerKey = ownerKey;
    e->create = std::move(create);
    e->type = &type;
    entries.push_back(std::move(e));
}

const StateTypes::Entry* StateTypes::ByTag(std::string_view tag) {
    for (auto& e : TheTable().entries)
        if (e->typeTag == tag) return e.get();
    return nullptr;
}

const StateTypes::Entry* StateTypes::ByOwner(std::string_view ownerKey) {
    for (auto& e : TheTable().entries)
        if (e->ownerKey == ownerKey) return e.get();
    return nullptr;
}

std::string StateTypes::TagOf(const IState& state) {
    for (auto& e : TheTable().entries)
        if (*e->type == typeid(state)) return e->typeTag;
    return Engine::RuntimeTypeName(typeid(state)) + ", " + std::string(ModuleName);
}

}  // namespace Ostrel::SaveServices
