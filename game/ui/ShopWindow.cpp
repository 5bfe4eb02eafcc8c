/*
 * Sells skins for coins or for a rewarded advert and keeps the buttons in step with the balance,
 * the skins left and the running purchase. Both ways of buying meet in PurchaseSkin, which locks
 * the buttons, raises _purchaseRunning and leaves the draw to the slots picker.
 * UIElementsInteractable is the shared refresh: it sets the buttons, the price and, through
 * ShowOffers, what is visible. A level load locks the window separately, through its canvas group.
 */
#include "game/ui/ShopWindow.hpp"

#include <algorithm>
#include <string>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/economy/SlotsPickerController.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"

namespace Ostrel::UI::ShopSystem {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void ShopWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("shopManager", shopManager);
    f("currencyManager", currencyManager);
    f("slotsController", slotsController);
    f("closeButton", closeButton);
    f("buyButton", buyButton);
    f("adButton", adButton);
    f("adButtonGameObject", adButtonGameObject);
    f("buyCostText", buyCostText);
    f("loadingManager", loadingManager);
    f("buyButtonGameObject", buyButtonGameObject);
    f("buyReason", buyReason);
    f("buyReasonText", buyReasonText);
    f("allOwnedObject", allOwnedObject);
}

void ShopWindow::Start() {
    if (slotsController) {
        // The picker gets this window and the shop manager before Init runs.
        slotsController->Inject(this, shopManager.Get());
        slotsController->Init();
    }
    if (buyCostText && shopManager)
        buyCostText->SetText(std::to_string(shopManager->SkinCost()));
    if (closeButton)
        closeButton->OnClick.AddListener(this, &ShopWindow::OnCloseButtonClick);
    if (buyButton)
        buyButton->OnClick.AddListener(this, &ShopWindow::OnBuyButtonClick);
    if (adButton)
        adButton->OnClick.AddListener(this, &ShopWindow::OnAdButtonClick);
    if (loadingManager) {
        _subs.Add(loadingManager->LoadLevelEvent.Listen(this, &ShopWindow::OnLoadLevel));
        _subs.Add(loadingManager->LoadFinishEvent.Listen(this, &ShopWindow::OnLoadFinish));
    }
    if (currencyManager) {
        _subs.Add(currencyManager->AddCurrencyEvent.Listen(this, &ShopWindow::OnCurrencyAdded));
        _subs.Add(currencyManager->DecreaseCurrencyEvent.Listen(this, &ShopWindow::OnCurrencyDecreased));
    }
    ShowAdButton();
    HideWindow();
}

void ShopWindow::OnDestroy() {
    _subs.Clear();
    if (closeButton)
        closeButton->OnClick.RemoveListener(this, &ShopWindow::OnCloseButtonClick);
    if (buyButton)
        buyButton->OnClick.RemoveListener(this, &ShopWindow::OnBuyButtonClick);
    if (adButton)
        adButton->OnClick.RemoveListener(this, &ShopWindow::OnAdButtonClick);
}

void ShopWindow::ShowAdButton() {
    ShowOffers();
}

bool ShopWindow::AnySkinLeft() const {
    return slotsController && slotsController->AvailableToPurchaseSlotsCount() > 0;
}

// The coins still needed for the next skin: a cost of 500 with 320 in hand gives 180, and 600 in
// hand gives 0. With no skin left it is 0 too, so no reason is shown for a purchase that cannot be
// made.
int ShopWindow::MissingCoins() const {
    if (!shopManager || !currencyManager || !AnySkinLeft())
        return 0;
    return std::max(0, shopManager->SkinCost() - currencyManager->CurrencyCount());
}

void ShopWindow::OnCurrencyAdded(int /*count*/, bool /*animate*/) {
    OnBalanceChanged();
}
void ShopWindow::OnCurrencyDecreased(int /*count*/) {
    OnBalanceChanged();
}

void ShopWindow::OnBalanceChanged() {
    // A hidden window is skipped, since ShowWindow refreshes it anyway. During a draw or a
    // purchase this refreshes the price and the reason but keeps the buttons locked.
    if (IsActiveWindow())
        UIElementsInteractable(!(slotsController && slotsController->IsDrawing()) && !_purchaseRunning);
}

// A purchase that has just taken the last skin keeps its buttons (locked) until its draw is over.
void ShopWindow::ShowOffers() {
    const bool left = AnySkinLeft() || _purchaseRunning;
    if (buyButtonGameObject)
        buyButtonGameObject->SetActive(left);
    if (adButtonGameObject)
        adButtonGameObject->SetActive(left && shopManager && shopManager->IsAdPurchaseAvailable());
    if (allOwnedObject)
        allOwnedObject->SetActive(!left);
    const int missing = MissingCoins();
    if (buyReasonText && missing > 0) {
        // The English text stands in when there is no localization manager or its text is empty.
        std::string text = "NEED {N} MORE";
        if (OstrelTools::OstrelLocalizationManager* texts =
                OstrelTools::OstrelLocalizationManager::Instance())
            if (std::string localized = texts->GetLocalText("shop_need_more"); !localized.empty())
                text = std::move(localized);
        // The 3 is the length of the placeholder: with 180 missing the English text becomes "NEED
        // 180 MORE". A translation without the placeholder is shown as it is.
        if (const std::size_t at = text.find("{N}"); at != std::string::npos)
            text.replace(at, 3, std::to_string(missing));
        buyReasonText->SetText(text);
    }
    if (buyReason)
        buyReason->SetActive(missing > 0);
}

void ShopWindow::ShowWindow() {
    WindowController::ShowWindow();
    ShowAdButton();
    ApplyInputLock();
    // A draw that was running is over: the picker finishes it when its object goes inactive.
    UIElementsInteractable(!(slotsController && slotsController->IsDrawing()) && !_purchaseRunning);
}

// Passing true also ends the purchase: the flag must fall before ShowOffers reads it, or the buy
// buttons would stay up after the last skin instead of the all-owned object. Passing false leaves
// the flag alone, so callers raise it themselves.
void ShopWindow::UIElementsInteractable(bool isInteractable) {
    const bool left = slotsController && slotsController->AvailableToPurchaseSlotsCount() > 0;
    if (isInteractable)
        _purchaseRunning = false;
    if (closeButton)
        closeButton->SetInteractable(isInteractable);
    if (adButton)
        adButton->SetInteractable(isInteractable && left);
    // Coins matter to this button only; the advert button needs just a skin left.
    if (buyButton)
        buyButton->SetInteractable(isInteractable && left && shopManager && shopManager->CanAfford());
    // With a price step the next skin costs more once a purchase has ended.
    if (buyCostText && shopManager)
        buyCostText->SetText(std::to_string(shopManager->SkinCost()));
    ShowOffers();
}

void ShopWindow::OnLoadLevel() {
    _waitingForLoad = true;
    ApplyInputLock();
}

void ShopWindow::OnLoadFinish() {
    _waitingForLoad = false;
    ApplyInputLock();
}

void ShopWindow::ApplyInputLock() {
    // The load lock sits on the group, apart from each button's own state, so the end of a load
    // does not unlock buttons that a purchase holds.
    if (auto* group = GetComponent<Engine::CanvasGroup>())
        group->SetInteractable(!_waitingForLoad);
}

void ShopWindow::OnCloseButtonClick() {
    // Closing waits for a running purchase as well as for a load; the handler checks this itself,
    // whatever state the button is in.
    if (_waitingForLoad || _purchaseRunning)
        return;
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    if (::Ads::AdmobController* ads = ::Ads::AdmobController::Instance())
        ads->Show(::Ads::InterstitialType::Interstitial);
    HideWindow();
}

void ShopWindow::OnBuyButtonClick() {
    PurchaseSkin(false);
}

void ShopWindow::OnAdButtonClick() {
    if (_waitingForLoad || _purchaseRunning || !shopManager || !shopManager->IsAdPurchaseAvailable())
        return;
    // Locked while the advert is up, so a second touch asks for no second advert.
    UIElementsInteractable(false);
    _purchaseRunning = true;
    // The answer may come after this call has returned, so both callbacks reach the window through
    // the Ref and do nothing when it gives null.
    Engine::Ref<ShopWindow> self(this);
    shopManager->RequestRewardedVideo(
        [self] {
            if (ShopWindow* window = self.Get())
                window->OnRewardedVideoSuccess();
        },
        [self] {
            if (ShopWindow* window = self.Get())
                window->OnRewardedVideoNoReward();
        });
}

void ShopWindow::OnRewardedVideoSuccess() {
    // Lowered first because PurchaseSkin refuses to start while it is set. The buttons stay locked
    // meanwhile, and PurchaseSkin raises it again.
    _purchaseRunning = false;
    PurchaseSkin(true);
}

void ShopWindow::OnRewardedVideoNoReward() {
    // Gives the buttons back and, by passing true, clears the purchase flag, so the player can try
    // again.
    UIElementsInteractable(true);
}

void ShopWindow::PurchaseSkin(bool isAdvertisement) {
    if (!slotsController || !shopManager || _waitingForLoad || _purchaseRunning)
        return;
    if (slotsController->AvailableToPurchaseSlotsCount() == 0)
        return;
    // An advert has already paid for the skin, so only a coin purchase has to be affordable.
    if (!isAdvertisement && !shopManager->CanAfford())
        return;
    UIElementsInteractable(false);
    // Raised before the draw: a balance event that arrives during it must find the flag set, or
    // OnBalanceChanged could unlock the buttons too early.
    _purchaseRunning = true;
    slotsController->PurchaseRandomSkin(isAdvertisement);
    if (slotsController->AvailableToPurchaseSlotsCount() == 0) {
        if (adButton)
            adButton->SetInteractable(false);
        if (buyButton)
            buyButton->SetInteractable(false);
    }
}

}  // namespace Ostrel::UI::ShopSystem
