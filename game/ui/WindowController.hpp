#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace Ostrel::UI {

// A screen of the game: one scene object that is on while the window is shown. Derived windows
// override ShowWindow / HideWindow and always run the base's too; other code calls the overridable
// ones, so that each window's own work runs.
class WindowController : public Engine::Component {
public:
    WindowController() = default;
    WindowController(const WindowController& other) = default;

    Engine::Event<> WindowShowEvent;
    Engine::Event<> WindowHideEvent;

    bool IsActiveWindow() const { return isActiveWindow; }

    // Neither tests the current state: showing a shown window raises WindowShowEvent again.
    virtual void ShowWindow();
    virtual void HideWindow();

protected:
    bool isActiveWindow = false;
};

}  // namespace Ostrel::UI
