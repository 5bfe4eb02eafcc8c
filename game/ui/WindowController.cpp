/*
 * Switches a window's object on or off and announces it; flag and object change before the event,
 * so subscribers find the new state in place.
 */
#include "game/ui/WindowController.hpp"

#include "engine/core/GameObject.hpp"

namespace Ostrel::UI {

void WindowController::ShowWindow() {
    isActiveWindow = true;
    GetGameObject().SetActive(true);
    if (WindowShowEvent.HasSubscribers()) WindowShowEvent.Invoke();
}

void WindowController::HideWindow() {
    isActiveWindow = false;
    GetGameObject().SetActive(false);
    if (WindowHideEvent.HasSubscribers()) WindowHideEvent.Invoke();
}

}  // namespace Ostrel::UI
