#pragma once

#include "engine/core/Component.hpp"
#include "engine/tween/Tween.hpp"

namespace Engine {
class RichText;
}

namespace Ostrel::Managers::CurrencySystem {

// A number label that counts smoothly, on real time, from the value it shows to a new one: the HUD's
// coin counter and the in-game score counters.
class CurrencyPanel : public Engine::Component {
public:
    CurrencyPanel() = default;
    CurrencyPanel(const CurrencyPanel& other)
        : Component(other), currencyCounterText(other.currencyCounterText) {}

    static constexpr float AnimationSpeed = 500.0f;      // units per second
    static constexpr float MaxAnimationDuration = 1.0f;  // seconds
    static constexpr float CountDelay = 0.1f;            // seconds before a count starts

    Engine::Ref<Engine::RichText> currencyCounterText;

    // Shows `amount` at once; a running count is not stopped.
    void Init(int amount);
    // Counts from the shown value to `newAmount`, replacing any running count.
    void Repaint(int newAmount);

    int GetShownAmount() const { return _currencyAmount; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void OnDestroy() override;

private:
    void Setter(float x);
    void Show();

    int _currencyAmount = 0;
    Engine::Tween _tweener;
};

}  // namespace Ostrel::Managers::CurrencySystem
