#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.hpp"
#include "game/economy/ShopState.hpp"
#include "game/foundation/StateManager.hpp"

namespace Ostrel::Managers::CurrencySystem {
class CurrencyManager;
}

namespace Ostrel::Managers::ShopSystem {

class IRewardedVideoShower;

// Owns the saved list of skins bought and the skin worn, and the price of a random skin. Every equip
// is announced with EquipEvent after it was saved.
//
// The saved record is outside input: when it is read, a worn skin that is no skin or is not owned is
// replaced by an owned one (the blue razor first), and codes in the owned list that are no skin stay
// in the file but are never offered (GetPurchasedSkins holds only real skins, each once).
class ShopManager : public SaveServices::StateManager<ShopState> {
public:
    ShopManager() = default;
    ShopManager(const ShopManager& other) = default;

    Engine::Ref<CurrencySystem::CurrencyManager> currencyManager;

    Engine::Event<> EquipEvent;

    const ShopState* GetState() const { return State.get(); }

    // The owned skins that are skins, each once, in the order they were bought.
    std::vector<Data::Skin> GetPurchasedSkins() const;
    Data::Skin GetEquippedSkin() const { return State ? State->LastEquippedSkin : Data::Skin::RazorBlue; }
    bool IsPurchased(Data::Skin skin) const;
    // The price of one random skin, from the common data.
    int SkinCost() const;
    // The balance covers the price.
    bool CanAfford() const;

    // Wears an owned skin: saved, then EquipEvent. A skin not owned is refused (logged), and nothing
    // changes.
    bool EquipSkin(Data::Skin skin);
    // Buys `skin` for SkinCost coins: refused when the balance is below the price or the skin is owned
    // or no skin. The debit, the new skin and wearing it are written in one save, then EquipEvent.
    bool BuyPurchaseSkin(Data::Skin skin);
    // Gives `skin` for a watched advert; no coins move. Refused like BuyPurchaseSkin, balance aside.
    bool AdPurchaseSkin(Data::Skin skin);

    // The rewarded adverts can be asked for: adverts on in the common data and for this run, and a
    // shower installed that has one to show.
    bool IsAdPurchaseAvailable() const;
    // Shows a rewarded advert; exactly one callback runs when it is over (onReward only for an earned
    // reward). Without adverts, onNoReward runs at once.
    void RequestRewardedVideo(std::function<void()> onReward, std::function<void()> onNoReward);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void CreateNewState() override;

private:
    bool PurchaseSkin(Data::Skin skin, bool forCoins);
    // Makes the worn skin an owned, real one (see the class comment); true when the record changed.
    bool RepairState();
    IRewardedVideoShower* RewardedVideos() const;
};

}  // namespace Ostrel::Managers::ShopSystem
