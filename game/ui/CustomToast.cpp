#include "game/ui/CustomToast.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiTweens.hpp"

void CustomToast::DescribeFields(Engine::FieldVisitor& f) {
    f("canvasGroup", canvasGroup);
    f("text", text);
    f("showTime", showTime, Engine::Range(0.0f, 30.0f));
    f("animaTime", animaTime, Engine::Range(0.0f, 10.0f));
}

void CustomToast::Start() {
    if (canvasGroup)
        canvasGroup->SetAlpha(0.0f);
}

void CustomToast::Show(const std::string& message) {
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    tweens.Kill(Engine::TweenId(static_cast<const void*>(this)));
    if (canvasGroup)
        canvasGroup->SetAlpha(0.0f);
    if (text)
        text->SetText(message);
    if (!canvasGroup)
        return;
    tweens.CreateSequence()
        .Append(Engine::FadeTo(tweens, *canvasGroup, 1.0f, animaTime).SetRealTime())
        .AppendInterval(showTime)
        .Append(Engine::FadeTo(tweens, *canvasGroup, 0.0f, animaTime).SetRealTime())
        .SetRealTime()
        .SetId(Engine::TweenId(static_cast<const void*>(this)));
}
