/*
 * Shows one saved setting as a button and turns it over on a click. The settings manager holds the
 * state and nothing is cached here: IsOn reads it anew, Toggle writes the opposite, and Refresh
 * redraws from what was saved.
 */
#include "game/ui/SettingSwitch.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/VibrationManager.hpp"

namespace Ostrel::UI::Settings {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void SettingSwitch::DescribeFields(Engine::FieldVisitor& f) {
    f("gameSettingsManager", gameSettingsManager);
    f("setting", setting);
    f("button", button);
    f("image", image);
    f("on", on);
    f("off", off);
    f("onColor", onColor);
    f("offColor", offColor);
}

void SettingSwitch::Awake() {
    if (button)
        button->OnClick.AddListener(this, &SettingSwitch::Toggle);
    Refresh();
}

void SettingSwitch::OnEnable() {
    // The setting may have been changed elsewhere while this object was inactive, so the look is
    // read again.
    Refresh();
}

void SettingSwitch::OnDestroy() {
    if (button)
        button->OnClick.RemoveListener(this, &SettingSwitch::Toggle);
}

bool SettingSwitch::IsOn() const {
    // Without a manager the switch shows as off, and Toggle leaves it so.
    if (!gameSettingsManager)
        return false;
    return setting == SettingKind::Sound ? gameSettingsManager->Sounds() : gameSettingsManager->Vibrations();
}

void SettingSwitch::Toggle() {
    if (!gameSettingsManager)
        return;
    // Read once before the write, then saved before the click and the vibration below, so both are
    // asked for under the new setting.
    const bool now = !IsOn();
    if (setting == SettingKind::Sound)
        gameSettingsManager->SoundsActive(now);
    else
        gameSettingsManager->VibrationsActive(now);
    // Heard only when the sound has just come on; felt only when vibration has.
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    if (setting == SettingKind::Vibration)
        if (auto* vibration = Managers::VibrationSystem::VibrationManager::Instance())
            vibration->TriggerSelection();
    Refresh();
}

void SettingSwitch::Refresh() {
    const bool isOn = IsOn();
    if (on)
        on->SetActive(isOn);
    if (off)
        off->SetActive(!isOn);
    // The colour comes from the same reading as the labels, so the two cannot disagree within one
    // refresh.
    if (image)
        image->SetColor(isOn ? onColor : offColor);
}

}  // namespace Ostrel::UI::Settings
