#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "game/foundation/IState.hpp"

namespace Ostrel::SaveServices {

// The table of saved records: for each owner, the key its record has in "States" and the record's
// "$type" word. These strings, written once where the game registers its owners, decide the file; the
// classes' C++ names play no part, so a class may be renamed or moved into a namespace freely.
// "$type" in the file is the record's word, ", ", and this module's word.
class StateTypes {
public:
    static constexpr std::string_view ModuleName = "Trimline";

    struct Entry {
        std::string ownerKey;  // "Ostrel.Managers.ShopSystem.ShopManager"
        std::string typeTag;   // "Ostrel.Managers.ShopSystem.ShopState, Trimline"
        const std::type_info* ownerType = nullptr;
        const std::type_info* stateType = nullptr;
        std::function<std::shared_ptr<IState>()> create;
    };

    // Stores `TOwner`'s record of class `TState` under `ownerKey`, its "$type" naming `typeWord`. A
    // later registration of the same owner class or the same key replaces the earlier one.
    template <class TOwner, class TState>
    static void Register(std::string ownerKey, std::string_view typeWord) {
        Add(std::move(ownerKey), std::string(typeWord) + ", " + std::string(ModuleName), typeid(TOwner),
            typeid(TState), [] { return std::make_shared<TState>(); });
    }

    // Every entry, in the order registered.
    static const std::vector<Entry>& All();
    static const Entry* ByTag(std::string_view tag);
    static const Entry* ByOwner(std::string_view ownerKey);
    static const Entry* ByOwnerType(const std::type_info& owner);
    // The "$type" of a record; nothing when its class is in no entry.
    static const std::string* TagOf(const IState& state);

private:
    static void Add(std::string ownerKey, std::string tag, const std::type_info& ownerType,
                    const std::type_info& stateType, std::function<std::shared_ptr<IState>()> create);
};

}  // namespace Ostrel::SaveServices
