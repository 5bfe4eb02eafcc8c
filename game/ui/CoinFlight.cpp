/*
 * Answers each credit of currency with a staggered flight of temporary coin images. Start
 * subscribes to the currency manager, and each positive credit calls Launch, which creates the
 * coins as children of this object and gives each its own tween. The tween moves its coin along a
 * bowed path. On completion it destroys the coin, lowers the flying count and plays the sound.
 * Tweens can outlive the coins and this component, so the callbacks reach both through Refs.
 */
#include "game/ui/CoinFlight.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/flow/AudioController.hpp"

namespace Ostrel::UI::HUD {

void CoinFlight::DescribeFields(Engine::FieldVisitor& f) {
    f("currencyManager", currencyManager);
    f("from", from);
    f("to", to);
    f("coinCount", coinCount, Engine::Range(0, 50));
    f("duration", duration, Engine::Range(0.0f, 10.0f));
    f("interval", interval, Engine::Range(0.0f, 2.0f));
    f("coinSize", coinSize, Engine::Range(0.0f, 1000.0f));
    f("sprite", sprite);
    f("color", color);
}

void CoinFlight::Start() {
    if (currencyManager)
        _subscriptions.Add(currencyManager->AddCurrencyEvent.Listen(this, &CoinFlight::OnAddCurrency));
}

void CoinFlight::OnDestroy() {
    _subscriptions.Clear();
}

// The amount only decides whether coins fly. How many fly comes from coinCount, so a credit of 1
// and one of 500 look the same.
void CoinFlight::OnAddCurrency(int count, bool /*animate*/) {
    if (count > 0)
        Launch();
}

void CoinFlight::Launch() {
    auto* layer = GetComponent<Engine::RectTransform>();
    if (!layer || !from || !to || coinCount <= 0 || !(duration > 0.0f))
        return;
    // Subtracting area.min makes both ends relative to the layer's lower left corner, which is
    // where the coins are anchored below.
    const Engine::UiRect area = layer->GetCanvasRect();
    // From the window that shows the coins; from the middle of the screen when it is not up (the reward
    // paid after a load).
    const glm::vec2 start = from->GetGameObject().IsActiveInHierarchy()
                                ? from->GetCanvasRect().Center() - area.min
                                : area.size * 0.5f;
    const glm::vec2 end = to->GetCanvasRect().Center() - area.min;
    // The coins fan out sideways and come together at the counter.
    const glm::vec2 along = end - start;
    // The unit vector at right angles to the path: for along = (300, 400) it is (-0.8, 0.6). When
    // both ends coincide, normalizing would divide by zero, so a fixed direction stands in.
    const glm::vec2 side =
        glm::length(along) > 0.0f ? glm::normalize(glm::vec2(-along.y, along.x)) : glm::vec2(1, 0);
    Engine::Runtime& runtime = GetRuntime();
    Engine::TweenManager& tweens = Engine::TweenManager::Of(runtime);
    // At most 30 coins are made, although the field's range allows 50.
    const int coins = std::min(coinCount, 30);
    for (int i = 0; i < coins; ++i) {
        Engine::GameObject& coin = runtime.CreateObject("Coin", &GetGameObject().GetTransform());
        auto& rect = coin.AddComponent<Engine::RectTransform>();
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetSizeDelta(glm::vec2(coinSize));
        rect.SetAnchoredPosition(start);
        auto& image = coin.AddComponent<Engine::Image>();
        image.SetSprite(sprite);
        image.SetColor(color);
        image.SetRaycastTarget(false);
        // Repeats every six coins: -0.47, 0.12, 0.23, -0.23, -0.12, 0.47. Neighbouring coins
        // therefore take clearly different arcs.
        const float spread = (static_cast<float>(i % 3) - 1.0f) * 0.35f + (i % 2 ? 0.12f : -0.12f);
        const Engine::Ref<Engine::RectTransform> moved(&rect);
        // Counted when created, so a coin still waiting out its delay is already in
        // GetFlyingCount().
        ++_flying;
        tweens
            .Float(0.0f, 1.0f, duration,
                   [moved, start, along, side, spread](float t) {
                       if (Engine::RectTransform* r = moved.Get()) {
                           // The sine is 0 at both ends and 1 halfway, so all arcs meet at start
                           // and end. A path of 500 units with spread 0.47 bows out by 235.
                           const float bow = std::sin(t * 3.14159265f) * spread * glm::length(along);
                           r->SetAnchoredPosition(start + along * t + side * bow);
                           r->GetTransform().SetLocalScale(glm::vec3(1.0f - 0.35f * t));
                       }
                   })
            .SetDelay(interval * static_cast<float>(i))
            .SetEase(Engine::Ease::InQuad)
            .OnComplete([this, guard = Engine::Ref<CoinFlight>(this), &runtime,
                         coinRef = Engine::Ref<Engine::GameObject>(&coin)] {
                if (Engine::GameObject* c = coinRef.Get())
                    runtime.Destroy(*c);
                // The count belongs to this component and may be touched only while it exists.
                if (guard)
                    --_flying;
                // Each coin rings as it lands on the counter.
                if (auto* audio = Managers::AudioSystem::AudioController::Instance())
                    audio->PlaySound(Managers::AudioSystem::UISounds::Coins);
            });
    }
}

}  // namespace Ostrel::UI::HUD
