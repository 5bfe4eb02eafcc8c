#pragma once

#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"
#include "engine/ui/UiComponents.hpp"
#include "engine/ui/UiSystem.hpp"

namespace UiTest {

// A headless runtime with a canvas whose units are window pixels (1000 x 1000 both ways).
struct UiWorld {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};
    Engine::Canvas* canvas = nullptr;

    explicit UiWorld(glm::ivec2 screen = {1000, 1000}, glm::vec2 reference = {1000.0f, 1000.0f}) {
        Engine::RegisterUiComponents(runtime.GetRegistry());
        platform.SetScreen(screen, 160.0f);
        canvas = &runtime.CreateObject("Canvas").AddComponent<Engine::Canvas>();
        canvas->SetReferenceResolution(reference);
        Step();  // the first frame only starts the clock
    }

    Engine::UiSystem& Ui() { return Engine::UiSystem::Of(runtime); }
    void Step() { platform.Step(runtime, 0.02); }
    void Tap(glm::vec2 at) {
        platform.PointerDown(at);
        platform.PointerUp(at);
        Step();
    }

    // A UI object pinned by its lower-left corner at `min` of its parent, `size` big.
    Engine::GameObject& Element(const std::string& name, glm::vec2 min, glm::vec2 size,
                                Engine::GameObject* parent = nullptr) {
        Engine::GameObject& o =
            runtime.CreateObject(name, parent ? &parent->GetTransform() : &canvas->GetTransform());
        auto& rt = o.AddComponent<Engine::RectTransform>();
        rt.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rt.SetPivot({0.0f, 0.0f});
        rt.SetAnchoredPosition(min);
        rt.SetSizeDelta(size);
        return o;
    }
    // An element stretched over its whole parent.
    Engine::GameObject& Stretched(const std::string& name, Engine::GameObject* parent = nullptr) {
        Engine::GameObject& o = Element(name, {0.0f, 0.0f}, {0.0f, 0.0f}, parent);
        o.GetComponent<Engine::RectTransform>()->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        return o;
    }
};

}  // namespace UiTest
