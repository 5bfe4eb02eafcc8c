/*
 * Hands one endless scale tween to the runtime's tween manager at start; the single number serves
 * all three axes, so a scale of 2 aims at (2, 2, 2).
 */
#include "game/ui/PulseTween.hpp"

#include <glm/glm.hpp>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/Transform.hpp"
#include "engine/tween/TweenManager.hpp"

namespace Ostrel::UI {

void PulseTween::DescribeFields(Engine::FieldVisitor& f) {
    f("scale", scale, Engine::Range(0.0f, 10.0f));
    f("duration", duration, Engine::Range(0.0f, 60.0f));
}

void PulseTween::Start() {
    Engine::TweenManager::Of(GetRuntime())
        .LocalScale(GetTransform(), glm::vec3(scale), duration)
        .SetEase(Engine::Ease::InCirc)
        .SetLoops(-1, Engine::LoopType::Yoyo);
}

}  // namespace Ostrel::UI
