#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/media/Animator.hpp"

namespace Engine {
class Text;
}

namespace Ostrel::Managers::ScoreSystem {

// The combo badge of the in-game window: "X" and the combo, with a short animation, while the combo is
// 2 or more.
class ComboBonusController : public Engine::Component {
public:
    ComboBonusController() = default;
    ComboBonusController(const ComboBonusController& other) = default;

    static constexpr int Play = Engine::Animator::StringToHash("Play");

    Engine::Ref<Engine::Text> comboText;
    Engine::Ref<Engine::Animator> animator;

    // Hides the badge.
    void ResetCombo();
    // The label reads "X" followed by `text`.
    void SetComboText(const std::string& text);
    // Shows "X<combo>"; with `isAdd` the badge shows and plays, otherwise it hides.
    void SetBonusText(int combo, bool isAdd);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    bool _told = false;  // shown or hidden by the window already
};

}  // namespace Ostrel::Managers::ScoreSystem
