/*
 * Wires the two answers of the quit question to their handlers for the lifetime of the component.
 * The window hides itself on waking, so the question appears only when another part of the game
 * shows it.
 */
#include "game/ui/QuitWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "game/flow/AudioController.hpp"

namespace Ostrel::UI {

using Managers::AudioSystem::AudioController;
using Managers::AudioSystem::UISounds;

void QuitWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("quitButton", quitButton);
    f("stayButton", stayButton);
}

void QuitWindow::Awake() {
    if (quitButton)
        quitButton->OnClick.AddListener(this, &QuitWindow::OnQuitClick);
    if (stayButton)
        stayButton->OnClick.AddListener(this, &QuitWindow::OnStayClick);
    HideWindow();
}

void QuitWindow::OnDestroy() {
    if (quitButton)
        quitButton->OnClick.RemoveListener(this, &QuitWindow::OnQuitClick);
    if (stayButton)
        stayButton->OnClick.RemoveListener(this, &QuitWindow::OnStayClick);
}

void QuitWindow::OnQuitClick() {
    // Logged before the request, so the log tells a quit chosen here from other ways the
    // application ends.
    Engine::Log::Info("APP: the player quits from the start window");
    GetRuntime().Quit();
}

void QuitWindow::OnStayClick() {
    if (AudioController* audio = AudioController::Instance())
        audio->PlaySound(UISounds::Click);
    // Staying changes nothing but the window, so the question can be shown again later.
    HideWindow();
}

}  // namespace Ostrel::UI
