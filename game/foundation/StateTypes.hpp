#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/TypeName.hpp"
#include "game/foundation/IState.hpp"

namespace Ostrel::SaveServices {

// The record classes that the save file may name, and which owner keeps which record.
// "$type" in the file is the record's full class name, ", ", and this module's word.
class StateTypes {
public:
    static constexpr std::string_view ModuleName = "Trimline";

    struct Entry {
        std::string typeTag;   // "Ostrel.Managers.ShopSystem.ShopState, Trimline"
        std::string ownerKey;  // "Ostrel.Managers.ShopSystem.ShopManager"
        std::function<std::shared_ptr<IState>()> create;
        const std::type_info* type = nullptr;
    };

    template <class TOwner, class TState>
    static void Register() {
        Add(Engine::FullTypeName<TOwner>(), TagOf<TState>(), typeid(TState),
            [] { return std::make_shared<TState>(); });
    }

    template <class TState>
    static std::string TagOf() {
        return Engine::FullTypeName<TState>() + ", " + std::string(ModuleName);
    }

    static const Entry* ByTag(std::string_view tag);
    static const Entry* ByOwner(std::string_view ownerKey);
    static std::string TagOf(const IState& state);

private:
    static void Add(const std::string& ownerKey, std::string tag, const std::type_info& type,
                    std::function<std::shared_ptr<IState>()> create);
};

}  // namespace Ostrel::SaveServices
