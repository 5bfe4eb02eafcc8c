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
namespace Ostrel::Game::Player {
class PlayerMoveController;
}

namespace Ostrel::UI::InGameWindow {

// The window of a run, from the first touch to the next level load: the level, the running and total
// scores counting up, the combo badge, the progress along the main road, the lives left and a red
// flash at every hit, and a hint for a player whose tool has coasted to a stop.
class InGameWindow : public WindowController {
public:
    // Seconds of each half of the damage flash, and the opacity it reaches.
    static constexpr float DamageFlashHalf = 0.2f;
    static constexpr float DamageFlashAlpha = 0.5f;
    // Seconds of the lost life's pop, and how large it grows.
    static constexpr float LifeLostPop = 0.35f;
    static constexpr float LifeLostScale = 1.6f;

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
    // One picture per life, left to right; the ones lost are drawn in lifeLostColor (the rest keep the
    // colour the scene gives them). Lives past the pictures are not shown.
    std::vector<Engine::Ref<Engine::Image>> lifeImages;
    glm::vec4 lifeLostColor{0.45f, 0.42f, 0.5f, 0.45f};
    // The running score: shown only once there is something to count, a 0 says nothing.
    Engine::Ref<Engine::GameObject> currentScoreObject;
    // The tool that may coast to a stop, and the hint shown after it has stood still for stopHintDelay
    // seconds of play with no finger down. Any touch takes the hint away.
    Engine::Ref<Game::Player::PlayerMoveController> player;
    Engine::Ref<Engine::GameObject> stopHint;
    float stopHintDelay = 1.5f;

    // The lives shown now (full pictures), and whether the stop hint is up.
    int ShownLives() const;
    bool IsStopHintShown() const;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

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
    void ShowLives(int lives);
    void ShowStopHint(bool shown);

    Engine::Ref<Managers::ScoreSystem::ScoreManager> _scoreManager;
    Engine::Ref<Managers::GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
    std::vector<glm::vec4> _lifeColors;  // each picture's full colour from the scene
    int _shownLives = 0;
    float _stoppedFor = 0.0f;
};

}  // namespace Ostrel::UI::InGameWindow
