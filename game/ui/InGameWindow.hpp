#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Subscription.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/ui/WindowController.hpp"

namespace Ostrel::Managers::ScoreSystem {
class ComboBonusController;
class ScoreManager;
}  // namespace Ostrel::Managers::ScoreSystem
namespace Ostrel::Managers::CurrencySystem {
class CurrencyPanel;
}
namespace Ostrel::Managers {
class GameManager;
}

namespace Ostrel::UI::InGameWindow {

// The window of a run, from the first touch to the next level load: the level, the running and total
// scores counting up, the combo badge, the progress along the main road and a red flash at every hit.
class InGameWindow : public WindowController {
public:
    // Seconds of each half of the damage flash, and the opacity it reaches.
    static constexpr float DamageFlashHalf = 0.2f;
    static constexpr float DamageFlashAlpha = 0.5f;

    InGameWindow() = default;
    InGameWindow(const InGameWindow& other) = default;

    Engine::Ref<Managers::ScoreSystem::ComboBonusController> comboBonusController;
    Engine::Ref<Engine::RichText> levelText;
    Engine::Ref<Managers::CurrencySystem::CurrencyPanel> scoreTotalText;
    Engine::Ref<Managers::CurrencySystem::CurrencyPanel> scoreCurrentText;
    // The main road's progress bar, drawn by fill amount.
    Engine::Ref<Engine::Image> fillImage;
    // The full-screen flash; it starts from damagePanelColor at every hit.
    Engine::Ref<Engine::Image> damageImage;
    glm::vec4 damagePanelColor{1.0f, 0.0f, 0.0f, 0.0f};
    // The parts of the window that do not belong under the victory and defeat windows (the scores and
    // the progress bar): switched off when a level ends, with the combo badge, and on again at the next
    // start. The window itself stays shown until the next level load.
    std::vector<Engine::Ref<Engine::GameObject>> hiddenUnderResults;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void OnStartGame();
    void UpdateLevelText();
    void UpdateCombo();
    void UpdateTotalScore();
    void UpdateCurrentScore();
    void OnMainPathProgress(float progress);
    void OnHeroDamage();
    void OnLevelEnd();
    void ShowResultHidden(bool shown);

    Engine::Ref<Managers::ScoreSystem::ScoreManager> _scoreManager;
    Engine::Ref<Managers::GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::UI::InGameWindow
