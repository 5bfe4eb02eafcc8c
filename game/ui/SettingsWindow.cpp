/*
 * Holds the settings window and two button components that work without it: one shows whichever
 * window it is given, the other opens a web address. All three add their click listener on waking
 * and remove it when destroyed, and each click plays its sound before acting.
 */
#include "game/ui/SettingsWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "game/consent/LinkOpener.hpp"
#include "game/flow/AudioController.hpp"

namespace Ostrel::UI {

using Managers::AudioSystem::AudioController;


void SettingsWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("closeButton", closeButton);
}

void SettingsWindow::Awake() {
    if (closeButton)
        closeButton->OnClick.AddListener(this, &SettingsWindow::OnCloseClick);
    // Starts closed; a click on an OpenWindowButton that refers to this window shows it.
    HideWindow();
}

void SettingsWindow::OnDestroy() {
    if (closeButton)
        closeButton->OnClick.RemoveListener(this, &SettingsWindow::OnCloseClick);
}

void SettingsWindow::OnCloseClick() {
    AudioController::PlayClick();
    HideWindow();
}

void OpenWindowButton::DescribeFields(Engine::FieldVisitor& f) {
    f("button", button);
    f("window", window);
}

void OpenWindowButton::Awake() {
    if (button)
        button->OnClick.AddListener(this, &OpenWindowButton::OnClick);
}

void OpenWindowButton::OnDestroy() {
    if (button)
        button->OnClick.RemoveListener(this, &OpenWindowButton::OnClick);
}

void OpenWindowButton::OnClick() {
    // The sound does not depend on the window: a button with none set still clicks but opens
    // nothing.
    AudioController::PlayClick();
    if (window)
        window->ShowWindow();
}

void PolicyLinkButton::DescribeFields(Engine::FieldVisitor& f) {
    f("button", button);
    f("url", url);
}

void PolicyLinkButton::Awake() {
    if (button)
        button->OnClick.AddListener(this, &PolicyLinkButton::OnClick);
}

void PolicyLinkButton::OnDestroy() {
    if (button)
        button->OnClick.RemoveListener(this, &PolicyLinkButton::OnClick);
}

void PolicyLinkButton::OnClick() {
    AudioController::PlayClick();
    // The address comes from the scene data, so it is checked at each click before it reaches the
    // platform; a refused one is logged with its text.
    if (!PolicyPopup::LinkOpener::IsOpenableAddress(url)) {
        Engine::Log::Error("POLICY: \"{}\" is no https address; the link stays closed", url);
        return;
    }
    GetRuntime().GetPlatform().OpenUrl(url);
}

}  // namespace Ostrel::UI
