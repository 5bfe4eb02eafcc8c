#pragma once

#include "engine/core/Subscription.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/ui/WindowController.hpp"

namespace Ostrel::Managers {
class LoadingManager;
}
namespace Ostrel::Managers::CurrencySystem {
class CurrencyManager;
}
namespace Ostrel::Managers::ShopSystem {
class ShopManager;
}

namespace Ostrel::UI::ShopSystem {

class SlotsPickerController;

// The shop: the grid of skins (the slots picker), the preview, and three buttons: close, a random skin
// for coins, a random skin for a rewarded advert. The buy button is touchable only when the balance
// covers the price; the advert button is on screen only when rewarded adverts can be shown. While a
// purchase runs all three are locked. The window takes no touches while a level load is running (the
// start window's shop button opens it during one, under the loading window). A locked buy button says
// why (the coins still missing); with every skin owned both buttons give way to a line that says so.
class ShopWindow : public WindowController {
public:
    ShopWindow() = default;
    ShopWindow(const ShopWindow& other) = default;

    Engine::Ref<Managers::ShopSystem::ShopManager> shopManager;
    Engine::Ref<Managers::CurrencySystem::CurrencyManager> currencyManager;
    Engine::Ref<SlotsPickerController> slotsController;
    Engine::Ref<Engine::Button> closeButton;
    Engine::Ref<Engine::Button> buyButton;
    Engine::Ref<Engine::Button> adButton;
    Engine::Ref<Engine::GameObject> adButtonGameObject;
    Engine::Ref<Engine::RichText> buyCostText;
    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<Engine::GameObject> buyButtonGameObject;
    // Over the buy button while the balance is short: "shop_need_more" with {N} the coins missing.
    Engine::Ref<Engine::GameObject> buyReason;
    Engine::Ref<Engine::RichText> buyReasonText;
    // In the buttons' place once no skin is left to win.
    Engine::Ref<Engine::GameObject> allOwnedObject;

    void ShowWindow() override;
    void UIElementsInteractable(bool isInteractable);
    // True from a level load's start to its end.
    bool IsWaitingForLoad() const { return _waitingForLoad; }
    bool IsPurchaseRunning() const { return _purchaseRunning; }
    // The coins the balance lacks for a skin now (0 when it covers the price or none is left).
    int MissingCoins() const;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnCloseButtonClick();
    void OnBuyButtonClick();
    void OnAdButtonClick();
    void PurchaseSkin(bool isAdvertisement);
    void OnRewardedVideoSuccess();
    void OnRewardedVideoNoReward();
    void OnLoadLevel();
    void OnLoadFinish();
    void ApplyInputLock();
    void ShowAdButton();
    // The buy and advert buttons, the reason over a locked buy and the all-owned line, as the balance
    // and the skins left say now.
    void ShowOffers();
    bool AnySkinLeft() const;
    void OnBalanceChanged();
    void OnCurrencyAdded(int count, bool animate);
    void OnCurrencyDecreased(int count);

    bool _waitingForLoad = false;
    bool _purchaseRunning = false;
    Engine::Subscriptions _subs;
};

}  // namespace Ostrel::UI::ShopSystem
