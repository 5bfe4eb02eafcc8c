/*
 * Checks the combo badge by itself, on an object put together in code and not loaded from a scene.
 * A test hands SetBonusText a combo and a flag for showing it, runs a frame, and reads the badge's
 * active state, its text and how often its animation was triggered. The first frame matters as
 * well, since the controller's Start hides the badge.
 */
#include <gtest/gtest.h>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/economy/ComboBonusController.hpp"

namespace {

using Ostrel::Managers::ScoreSystem::ComboBonusController;

// The members are initialised in the order they are declared, and each needs one above it: the
// runtime the platform, the badge the runtime, the components the badge.
struct BadgeWorld {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};
    Engine::GameObject& badge = runtime.CreateObject("ComboBonus");
    Engine::Text& label = badge.AddComponent<Engine::Text>();
    Engine::Animator& animator = badge.AddComponent<Engine::Animator>();
    ComboBonusController& controller = badge.AddComponent<ComboBonusController>();

    BadgeWorld() {
        // Scene data would fill these references; here they are set before the first frame, so
        // Start finds them in place.
        controller.comboText = &label;
        controller.animator = &animator;
    }
    int Plays() const { return animator.GetTriggerCount(ComboBonusController::Play); }
};

TEST(ComboBonus, HiddenAtStartThenShownAndPlayedFromComboTwo) {
    BadgeWorld w;
    w.platform.Step(w.runtime, 0.02);
    EXPECT_FALSE(w.badge.IsActiveSelf());

    // What the in-game window does on every combo change.
    struct Case {
        int combo;
        bool shown;
        const char* text;
    };
    // A running total, because the animator's count never goes back: combos 1, 2, 3 and 0 give 0,
    // 1, 2 and 2.
    int plays = 0;
    for (const Case& c :
         {Case{1, false, "X1"}, Case{2, true, "X2"}, Case{3, true, "X3"}, Case{0, false, "X0"}}) {
        // The limit of 2 lies with the caller, and the controller follows the flag. The text is
        // written even when the badge stays hidden, as X1 and X0 show.
        w.controller.SetBonusText(c.combo, c.combo >= 2);
        w.platform.Step(w.runtime, 0.02);
        if (c.shown)
            ++plays;
        EXPECT_EQ(w.badge.IsActiveSelf(), c.shown) << c.combo;
        EXPECT_EQ(w.label.GetText(), c.text);
        EXPECT_EQ(w.Plays(), plays) << c.combo;
    }
    w.controller.SetBonusText(4, true);
    w.controller.ResetCombo();
    // No frame runs in between, so ResetCombo has to hide the badge at once.
    EXPECT_FALSE(w.badge.IsActiveSelf());
}

TEST(ComboBonus, ABadgeInactiveInTheSceneShowsOnItsFirstCombo) {
    BadgeWorld w;
    w.badge.SetActive(false);
    w.platform.Step(w.runtime, 0.02);
    w.controller.SetBonusText(2, true);
    w.platform.Step(w.runtime, 0.02);  // its first Start runs now and must not hide it again
    EXPECT_TRUE(w.badge.IsActiveSelf());
    EXPECT_EQ(w.label.GetText(), "X2");
}

}  // namespace
