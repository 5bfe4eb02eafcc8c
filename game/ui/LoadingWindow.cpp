/*
 * Turns elapsed game time into the progress item's position. A start stores the duration and its
 * inverse, updates advance time and progress and move the item, and the first update that finds
 * the time past the duration hides the window, which also resets both counters.
 */
#include "game/ui/LoadingWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel::UI::Loading {

void LoadingWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("progressItem", progressItem);
    f("hairs", hairs, Engine::MaxSize(100));
    f("maxItemPosition", maxItemPosition);
}

void LoadingWindow::Awake() {
    if (progressItem) {
        const glm::vec3 p = progressItem->GetLocalPosition();
        _itemBaseLocalPosition = {p.x, p.y};
    }
    // The base position must be read before this: hiding writes it back to the item.
    HideWindow();
}

void LoadingWindow::StartLoading(float loadingDuration) {
    _loadingDuration = loadingDuration;
    // A zero duration shows the window for one frame: full progress at once.
    _progressMultiplier = loadingDuration > 0.0f ? 1.0f / loadingDuration : 0.0f;
    if (loadingDuration <= 0.0f) _progress = 1.0f;
    ShowWindow();
}

void LoadingWindow::HideWindow() {
    WindowController::HideWindow();
    ResetParams();
}

void LoadingWindow::Update() {
    // Tested before the frame is added, so the last step may overshoot: 1.95 of 2 seconds plus 0.1
    // gives a progress of 1.025.
    if (_passedTime <= _loadingDuration) {
        const float dt = GetRuntime().GetTime().DeltaTime();
        _passedTime += dt;
        _progress += dt * _progressMultiplier;
        UpdateView();
    } else {
        HideWindow();
    }
}

void LoadingWindow::UpdateView() {
    // Measured from the local origin, not from the base position: half progress with a maximum x
    // of 400 gives 200.
    if (progressItem) progressItem->SetLocalPosition({_progress * maxItemPosition.x, _progress * maxItemPosition.y, 0.0f});
}

void LoadingWindow::ResetParams() {
    if (progressItem) progressItem->SetLocalPosition({_itemBaseLocalPosition.x, _itemBaseLocalPosition.y, 0.0f});
    _passedTime = 0.0f;
    _progress = 0.0f;
    for (auto& hair : hairs)
        if (hair) hair->ResetItem();
}

}  // namespace Ostrel::UI::Loading
