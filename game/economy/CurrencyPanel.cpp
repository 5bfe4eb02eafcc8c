#include "game/economy/CurrencyPanel.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/TextLabel.hpp"

namespace Ostrel::Managers::CurrencySystem {

void CurrencyPanel::DescribeFields(Engine::FieldVisitor& f) {
    f("currencyCounterText", currencyCounterText);
}

void CurrencyPanel::OnDestroy() {
    _tweener.Kill();
}

void CurrencyPanel::Show() {
    if (currencyCounterText)
        currencyCounterText->SetText(std::to_string(_currencyAmount));
}

void CurrencyPanel::Init(int amount) {
    _currencyAmount = amount;
    Show();
}

void CurrencyPanel::Repaint(int newAmount) {
    if (newAmount == _currencyAmount)
        return;
    // The difference as a 64-bit integer, so that counts across the whole int range cannot overflow.
    const long long difference = std::llabs(static_cast<long long>(_currencyAmount) - newAmount);
    const float duration = std::min(static_cast<float>(difference) / AnimationSpeed, MaxAnimationDuration);
    _tweener.Kill();
    _tweener = Engine::TweenManager::Of(GetRuntime())
                   .Float(static_cast<float>(_currencyAmount), static_cast<float>(newAmount), duration,
                          [this](float x) { Setter(x); })
                   .SetDelay(CountDelay)
                   .SetRealTime()
                   .SetTarget(*this)
                   .OnUpdate([this] { Show(); });
}

void CurrencyPanel::Setter(float x) {
    // Truncated toward zero; a float beyond the int range (never reached by a count between ints) is clamped.
    const double clamped = std::clamp(static_cast<double>(x), -2147483648.0, 2147483647.0);
    _currencyAmount = static_cast<int>(clamped);
}

}  // namespace Ostrel::Managers::CurrencySystem
