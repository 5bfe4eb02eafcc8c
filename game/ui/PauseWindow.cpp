/*
 * Ties the pause window to game time: Pause stops time through the settings manager before showing
 * the window, and Resume hides it before time goes on. The resume button ends in Resume, while a
 * level load only closes the window.
 */
#include "game/ui/PauseWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/flow/AudioController.hpp"
#include "game/flow/GameSettingsManager.hpp"
#include "game/flow/LoadingManager.hpp"

namespace Ostrel::UI {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void PauseWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("gameSettingsManager", gameSettingsManager);
    f("loadingManager", loadingManager);
    f("resumeButton", resumeButton);
}

void PauseWindow::Awake() {
    if (resumeButton)
        resumeButton->OnClick.AddListener(this, &PauseWindow::OnResumeClick);
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &PauseWindow::OnLoadLevel));
    HideWindow();
}

void PauseWindow::OnDestroy() {
    if (resumeButton)
        resumeButton->OnClick.RemoveListener(this, &PauseWindow::OnResumeClick);
    _subscriptions.Clear();
}

void PauseWindow::Pause() {
    Engine::Runtime& runtime = GetRuntime();
    // The cancel is sent only while something is pressed, and before the pause, so the press has
    // ended by the time the window shows.
    if (Engine::UiSystem* ui = Engine::UiSystem::Find(runtime); ui && ui->GetPressedObject())
        ui->HandleInput({Engine::InputEvent::Kind::PointerCancel, runtime.GetInput().GetPointerPosition()});
    if (gameSettingsManager)
        gameSettingsManager->Pause();
    ShowWindow();
}

void PauseWindow::Resume() {
    HideWindow();
    if (gameSettingsManager)
        gameSettingsManager->UnPause();
}

void PauseWindow::OnResumeClick() {
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    Resume();
}

// The settings' own handler of the load has let time go on already.
void PauseWindow::OnLoadLevel() {
    // Only the hiding half of Resume: UnPause is not called from here.
    if (IsActiveWindow())
        HideWindow();
}

}  // namespace Ostrel::UI
