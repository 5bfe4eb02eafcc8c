#pragma once

#include "game/ui/WindowController.hpp"

namespace Engine {
class Button;
}

namespace Ostrel::UI {

// Asks whether to leave the game (the back key on the start window): quit ends the application the
// ordinary way, every save written on the way out; stay closes the question.
class QuitWindow : public WindowController {
public:
    QuitWindow() = default;
    QuitWindow(const QuitWindow& other) = default;

    Engine::Ref<Engine::Button> quitButton;
    Engine::Ref<Engine::Button> stayButton;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnQuitClick();
    void OnStayClick();
};

}  // namespace Ostrel::UI
