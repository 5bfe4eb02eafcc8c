/*
 * Keeps the skins a player owns and the one worn, and adds new ones for coins or after an advert.
 * Both ways of buying end in PurchaseSkin, which checks first, then changes the state, saves and
 * raises EquipEvent. Awake repairs the saved record so that the worn skin is a known and owned
 * one. RequestRewardedVideo grants no skin by itself; that is left to the caller's reward
 * callback.
 */
#include "game/economy/ShopManager.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/SaturatingMath.hpp"
#include "game/economy/IRewardedVideoShower.hpp"
#include "game/foundation/DataManager.hpp"

namespace Ostrel::Managers::ShopSystem {

using Data::Skin;

namespace {
// A saved code can be any integer. The valid ones run from 0 to one below the number of names,
// which also keeps the name lookup in RepairState within bounds.
bool IsSkin(Skin skin) {
    const auto code = static_cast<std::int32_t>(skin);
    return code >= 0 && code < static_cast<std::int32_t>(Engine::EnumNames<Skin>::names.size());
}
bool Contains(const std::vector<Skin>& skins, Skin skin) {
    return std::find(skins.begin(), skins.end(), skin) != skins.end();
}
}  // namespace

void ShopManager::DescribeFields(Engine::FieldVisitor& f) {
    f("currencyManager", currencyManager);
}

void ShopManager::CreateNewState() {
    State = std::make_shared<ShopState>();
    State->PurchasedSkins = {Skin::RazorBlue};
    State->LastEquippedSkin = Skin::RazorBlue;
}

void ShopManager::Awake() {
    StateManager::Awake();
    // The base class runs first because RepairState does nothing while State is null. The record
    // is written only when something was changed.
    if (RepairState())
        Save(false);
}

int ShopManager::SkinCost() const {
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    if (!common) return 0;
    // The skin every player starts with is not paid for; each one bought after it raises the price.
    const auto owned = static_cast<int>(GetPurchasedSkins().size());
    // With a cost of 100 and a step of 50, one owned skin gives 100 and three give 200. The max
    // keeps an empty list at 100 rather than 50.
    return SaturatingAdd(common->skinCost, SaturatingMul(common->skinCostStep, std::max(owned - 1, 0)));
}

// Returns true only if it changed the state. The replacement is RazorBlue when that is owned or
// nothing is, otherwise the first valid owned skin. Unknown codes stay in the saved list and are
// merely skipped on reading.
bool ShopManager::RepairState() {
    if (!State)
        return false;
    const std::vector<Skin> owned = GetPurchasedSkins();
    const Skin worn = State->LastEquippedSkin;
    if (IsSkin(worn) && Contains(owned, worn))
        return false;
    Skin replacement = Skin::RazorBlue;
    if (owned.empty())
        State->PurchasedSkins.push_back(Skin::RazorBlue);  // nobody is left without a tool
    else if (!Contains(owned, Skin::RazorBlue))
        replacement = owned.front();
    Engine::Log::Warning("SHOP: the saved worn skin {} is {}; wearing {} instead",
                         static_cast<std::int32_t>(worn), IsSkin(worn) ? "not owned" : "no skin",
                         Engine::EnumNames<Skin>::names[static_cast<std::size_t>(replacement)]);
    State->LastEquippedSkin = replacement;
    return true;
}

// Keeps the saved order but drops unknown codes and repeats, so a skin stored twice does not raise
// the price twice.
std::vector<Skin> ShopManager::GetPurchasedSkins() const {
    std::vector<Skin> skins;
    if (!State)
        return skins;
    for (Skin skin : State->PurchasedSkins)
        if (IsSkin(skin) && !Contains(skins, skin))
            skins.push_back(skin);
    return skins;
}

bool ShopManager::IsPurchased(Skin skin) const {
    // This searches the raw saved list, so without the IsSkin test an unknown code stored there
    // would count as owned.
    return IsSkin(skin) && State && Contains(State->PurchasedSkins, skin);
}

bool ShopManager::CanAfford() const {
    return currencyManager && currencyManager->CurrencyCount() >= SkinCost();
}

bool ShopManager::EquipSkin(Skin skin) {
    if (!IsPurchased(skin)) {
        Engine::Log::Warning("SHOP: skin {} is not owned and cannot be worn",
                             static_cast<std::int32_t>(skin));
        return false;
    }
    // Wearing the skin already worn is accepted too: it saves and raises the event again.
    State->LastEquippedSkin = skin;
    Save(false);
    EquipEvent.Invoke();
    return true;
}

bool ShopManager::BuyPurchaseSkin(Skin skin) {
    return PurchaseSkin(skin, true);
}

bool ShopManager::AdPurchaseSkin(Skin skin) {
    return PurchaseSkin(skin, false);
}

// A refusal leaves the state untouched, since every check comes before the first change.
bool ShopManager::PurchaseSkin(Skin skin, bool forCoins) {
    if (!State || !IsSkin(skin) || IsPurchased(skin)) {
        Engine::Log::Warning("SHOP: skin {} cannot be bought: {}", static_cast<std::int32_t>(skin),
                             IsSkin(skin) ? "it is owned already" : "it is no skin");
        return false;
    }
    // CanAfford is false without a currencyManager, which is why the debit below can use the
    // pointer untested.
    if (forCoins && !CanAfford()) {
        Engine::Log::Warning("SHOP: a skin costs {} coins, the balance is {}", SkinCost(),
                             currencyManager ? currencyManager->CurrencyCount() : 0);
        return false;
    }
    // The price before the skin joins the owned ones: with a price step it would be the next one's.
    const int cost = SkinCost();
    State->PurchasedSkins.push_back(skin);
    State->LastEquippedSkin = skin;
    // One write holds the new skin, wearing it and (for coins) the debit: the debit saves every record.
    if (forCoins)
        currencyManager->DecreaseCurrency(cost);
    else
        Save(false);
    // Raised after the save, so listeners find the new skin worn and, for coins, the balance
    // already lowered.
    EquipEvent.Invoke();
    return true;
}

// Looked up anew on each call; the result is null while no such module is installed.
IRewardedVideoShower* ShopManager::RewardedVideos() const {
    return GetRuntime().Modules().Find<IRewardedVideoShower>();
}

bool ShopManager::IsAdPurchaseAvailable() const {
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::CommonData* common = data ? data->GetCommonData() : nullptr;
    // The config switch and the adverts-off state are both tested before the module is asked.
    if (!common || !common->isAdsEnabled || ::Ads::AdsStaticData::AdsDisabled())
        return false;
    const IRewardedVideoShower* videos = RewardedVideos();
    return videos && videos->IsRewardedVideoAvailable();
}

void ShopManager::RequestRewardedVideo(std::function<void()> onReward, std::function<void()> onNoReward) {
    // This check also proves that RewardedVideos() is not null for the call at the end. On refusal
    // onNoReward runs at once, before this method returns, so callers must be ready for it by
    // then.
    if (!IsAdPurchaseAvailable()) {
        Engine::Log::Warning("SHOP: no rewarded advert to show");
        if (onNoReward)
            onNoReward();
        return;
    }
    RewardedVideos()->ShowRewardedVideo(std::move(onReward), std::move(onNoReward));
}

}  // namespace Ostrel::Managers::ShopSystem
