#include "game/ui/HoldTween.hpp"

#include <glm/glm.hpp>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/Transform.hpp"
#include "engine/tween/TweenManager.hpp"

namespace Ostrel::UI {

void HoldTween::DescribeFields(Engine::FieldVisitor& f) {
    f("scale", scale, Engine::Range(0.0f, 10.0f));
    f("duration", duration, Engine::Range(0.0f, 60.0f));
    f("holdDuration", holdDuration, Engine::Range(0.0f, 60.0f));
}

void HoldTween::OnEnable() {
    _hold = StartRoutine(Hold());
}

// A routine ends with its object, not with its component; the shrink under way is the component's too.
void HoldTween::OnDisable() {
    StopRoutine(_hold);
    _shrink.Kill();
    GetTransform().SetLocalScale(glm::vec3(1.0f));
}

Engine::Routine HoldTween::Hold() {
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    for (;;) {
        GetTransform().SetLocalScale(glm::vec3(1.0f));
        _shrink.Kill();
        _shrink = tweens.LocalScale(GetTransform(), glm::vec3(scale), duration);
        co_await Engine::WaitForSeconds(holdDuration);
    }
}

}  // namespace Ostrel::UI
