#pragma once

#include <string>

#include "engine/core/Component.hpp"

namespace Engine {
class CanvasGroup;
class TextLabel;
}  // namespace Engine

// The view of a short notice (an advert that could not be shown, one that was skipped): it fades in,
// stays and fades out on real time, so it also runs while an advert has the game frozen. A new notice
// cuts the running one off and starts again from transparent. The notice's backdrop (its own rectangle)
// grows to hold every line of the text, never shorter than the scene makes it.
class CustomToast : public Engine::Component {
public:
    CustomToast() = default;
    CustomToast(const CustomToast& other) = default;

    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Ref<Engine::TextLabel> text;
    float showTime = 0.8f;   // fully opaque, seconds
    float animaTime = 0.2f;  // each fade, seconds

    void Show(const std::string& message);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Start() override;

private:
    // The backdrop as tall as the text's lines and its margins, at least its scene height.
    void FitBackdrop();

    float _sceneHeight = -1.0f;
};
