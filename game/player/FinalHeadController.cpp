/*
 * Hides a head by setting its material's alpha to 0 when a level loads, and fades it in when the
 * race road ends. Start subscribes to both events and OnDestroy drops the subscriptions. The fade
 * is a tween with this object as its target, which is how a reset or a new fade finds and stops
 * it.
 */
#include "game/player/FinalHeadController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"
#include "game/flow/GameManager.hpp"

namespace Ostrel::Game::Race {

using Managers::GameManager;

void FinalHeadController::DescribeFields(Engine::FieldVisitor& f) {
    f("fadeInSpeed", fadeInSpeed, Engine::Range(0.0f, 1000.0f));
    f("mat", mat);
}

void FinalHeadController::Start() {
    _gameManager = GameManager::Instance();
    if (_gameManager) {
        _subscriptions.Add(_gameManager->LevelLoadedEvent.Listen(this, &FinalHeadController::OnLevelLoaded));
        _subscriptions.Add(_gameManager->RaceRoadEndEvent.Listen(this, &FinalHeadController::OnRaceRoadEnd));
    }
    // Called directly too, so the head starts hidden even without a game manager.
    OnLevelLoaded();
}

void FinalHeadController::OnDestroy() {
    _subscriptions.Clear();
}

void FinalHeadController::OnLevelLoaded() {
    // A fade still running from the last race would bring the head back.
    Engine::TweenManager::Of(GetRuntime()).KillTarget(*this);
    SetAlpha(0.0f);
}

void FinalHeadController::OnRaceRoadEnd(float /*bonus*/) {
    FadeIn();
}

void FinalHeadController::FadeIn() {
    const float alpha = GetAlpha();
    // The speed test also keeps the division below from a zero or negative divisor.
    if (!mat || alpha >= 1.0f || fadeInSpeed <= 0.0f)
        return;
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    tweens.KillTarget(*this);
    // The length is the alpha still to gain divided by the speed: from 0.25 at speed 0.5 it is
    // 0.75 / 0.5 = 1.5.
    tweens
        .To<float>([this] { return GetAlpha(); }, [this](float a) { SetAlpha(a); }, 1.0f,
                   (1.0f - alpha) / fadeInSpeed)
        .SetEase(Engine::Ease::Linear)
        .SetTarget(*this);
}

void FinalHeadController::SetAlpha(float alpha) {
    if (!mat)
        return;
    glm::vec4 color = mat->GetMaterialColor();
    color.a = alpha;
    mat->SetMaterialColor(color);
}

}  // namespace Ostrel::Game::Race
