#include "game/economy/ComboBonusController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/TextLabel.hpp"

namespace Ostrel::Managers::ScoreSystem {

void ComboBonusController::DescribeFields(Engine::FieldVisitor& f) {
    f("comboText", comboText);
    f("animator", animator);
}

// A badge kept inactive in the scene starts when it is first shown; it must not hide itself then.
void ComboBonusController::Start() {
    if (!_told)
        ResetCombo();
}

void ComboBonusController::ResetCombo() {
    _told = true;
    GetGameObject().SetActive(false);
}

void ComboBonusController::SetComboText(const std::string& text) {
    if (comboText)
        comboText->SetText("X" + text);
}

void ComboBonusController::SetBonusText(int combo, bool isAdd) {
    _told = true;
    SetComboText(std::to_string(combo));
    if (!isAdd) {
        GetGameObject().SetActive(false);
        return;
    }
    if (animator)
        animator->SetTrigger(Play);
    GetGameObject().SetActive(true);
}

}  // namespace Ostrel::Managers::ScoreSystem
