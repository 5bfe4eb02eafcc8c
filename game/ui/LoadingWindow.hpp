#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Transform.hpp"
#include "game/ui/LoadingItemController.hpp"
#include "game/ui/WindowController.hpp"

namespace Ostrel::UI::Loading {

// The loading screen: a progress item sweeps across a row of hair pictures while a load runs, on
// game time, and the window hides itself once its time is up.
class LoadingWindow : public WindowController {
public:
    LoadingWindow() = default;
    LoadingWindow(const LoadingWindow& other) = default;

    Engine::Ref<Engine::Transform> progressItem;
    std::vector<Engine::Ref<LoadingItemController>> hairs;
    glm::vec2 maxItemPosition{0.0f};

    void StartLoading(float loadingDuration);
    void HideWindow() override;
    float GetProgress() const { return _progress; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void UpdateView();
    void ResetParams();

    float _loadingDuration = 0.0f;
    float _progressMultiplier = 0.0f;
    float _passedTime = 0.0f;
    float _progress = 0.0f;
    glm::vec2 _itemBaseLocalPosition{0.0f};
};

}  // namespace Ostrel::UI::Loading
