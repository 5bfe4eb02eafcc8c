#pragma once

#include <string>

#include "game/ui/WindowController.hpp"

namespace Engine {
class Button;
}

namespace Ostrel::UI {

// The settings reached from the start window's gear: the sound and vibration switches, the privacy
// policy's link and a close button. It stops nothing: the start window waits under it.
class SettingsWindow : public WindowController {
public:
    SettingsWindow() = default;
    SettingsWindow(const SettingsWindow& other) = default;

    Engine::Ref<Engine::Button> closeButton;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnCloseClick();
};

// A button that opens a window (the start window's gear opens the settings).
class OpenWindowButton : public Engine::Component {
public:
    OpenWindowButton() = default;
    OpenWindowButton(const OpenWindowButton& other) = default;

    Engine::Ref<Engine::Button> button;
    Engine::Ref<WindowController> window;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick();
};

// A button that opens the privacy policy in the system's browser. Only an https address is given to
// the browser; anything else is logged and left closed.
class PolicyLinkButton : public Engine::Component {
public:
    PolicyLinkButton() = default;
    PolicyLinkButton(const PolicyLinkButton& other) = default;

    Engine::Ref<Engine::Button> button;
    std::string url;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick();
};

}  // namespace Ostrel::UI
