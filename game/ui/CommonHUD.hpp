#pragma once

#include "engine/core/Subscription.hpp"
#include "engine/ui/Button.hpp"

namespace Ostrel::Managers {
class GameManager;
class LoadingManager;
}  // namespace Ostrel::Managers
namespace Ostrel::Managers::CurrencySystem {
class CurrencyManager;
class CurrencyPanel;
}  // namespace Ostrel::Managers::CurrencySystem
namespace Ostrel::UI::StartWindow {
class StartWindowController;
}

namespace Ostrel::UI::HUD {

// The layer over the windows (not a window itself): the coin counter, which follows the balance
// through every credit and debit, and the button that restarts the level. The button is on screen
// only while a run is being played: from the first touch until the race starts or the level is lost,
// never beside the start window.
class CommonHUD : public Engine::Component {
public:
    CommonHUD() = default;
    CommonHUD(const CommonHUD& other) = default;

    Engine::Ref<StartWindow::StartWindowController> _startWindowController;
    Engine::Ref<Managers::CurrencySystem::CurrencyManager> currencyManager;
    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<Managers::CurrencySystem::CurrencyPanel> currencyPanel;
    Engine::Ref<Engine::Button> settingsButton;

    // Switches the restart button's object on or off.
    void SettingsButtonActive(bool active);

    void OnAddCurrency(int count, bool animate);
    void OnDecreaseCurrency(int count);
    void OnStartWindowShow();
    void OnStartWindowHide();
    void OnSettingsButtonClicked();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnCurrencyChanged();
    void OnPlayStarted();
    void OnPlayEnded();
    // The button shows exactly while playing and the start window is away.
    void Refresh();

    bool _playing = false;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::UI::HUD
