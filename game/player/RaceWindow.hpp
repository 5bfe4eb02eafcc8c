#pragma once

#include "engine/ui/Image.hpp"
#include "game/ui/WindowController.hpp"

namespace Ostrel::Game::Race {

// The tapping race's window: its progress bar's fill is the race result.
class RaceWindow : public UI::WindowController {
public:
    RaceWindow() = default;
    RaceWindow(const RaceWindow& other) = default;

    Engine::Ref<Engine::Image> progressBar;

    // The bar's fill, 0 to 1 (0 without a bar).
    float GetProgress() const { return progressBar ? progressBar->GetFillAmount() : 0.0f; }

    void DescribeFields(Engine::FieldVisitor& f) override { f("progressBar", progressBar); }
};

}  // namespace Ostrel::Game::Race
