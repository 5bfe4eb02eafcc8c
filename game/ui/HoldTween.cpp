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

// The routine ends with the object; a shrink still running then is left to finish.
void HoldTween::OnEnable() {
    StartRoutine(Hold());
}

Engine::Routine HoldTween::Hold() {
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    for (;;) {
        GetTransform().SetLocalScale(glm::vec3(1.0f));
        tweens.LocalScale(GetTransform(), glm::vec3(scale), duration);
        co_await Engine::WaitForSeconds(holdDuration);
    }
}

}  // namespace Ostrel::UI
