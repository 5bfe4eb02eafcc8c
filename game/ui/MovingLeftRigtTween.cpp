/*
 * Hands the object's local move to the runtime's tween manager once, at start, so this component
 * needs no update of its own; the yoyo loop brings the object back each time.
 */
#include "game/ui/MovingLeftRigtTween.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/Transform.hpp"
#include "engine/tween/TweenManager.hpp"

namespace Ostrel::UI {

void MovingLeftRigtTween::DescribeFields(Engine::FieldVisitor& f) {
    f("endValue", endValue);
    f("duration", duration, Engine::Range(0.0f, 60.0f));
}

void MovingLeftRigtTween::Start() {
    Engine::TweenManager::Of(GetRuntime())
        .LocalMove(GetTransform(), endValue, duration, true)
        .SetEase(Engine::Ease::Flash)
        .SetLoops(-1, Engine::LoopType::Yoyo);
}

}  // namespace Ostrel::UI
