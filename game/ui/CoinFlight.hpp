#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {
class RectTransform;
}
namespace Ostrel::Managers::CurrencySystem {
class CurrencyManager;
}

namespace Ostrel::UI::HUD {

// Coins that fly into the coin counter whenever coins are credited (the victory's exchange, the reward
// paid after a load): a handful of coin pictures leave `from` (the middle of the screen while `from`
// is not shown) one after the other and arc into `to` while the counter counts up. Only a look: the balance
// and the counter do not wait for them. The coins are drawn on this object's rectangle, which should lie over
// the whole canvas and after the windows, so that they pass over the victory window.
class CoinFlight : public Engine::Component {
public:
    Engine::Ref<Managers::CurrencySystem::CurrencyManager> currencyManager;
    Engine::Ref<Engine::RectTransform> from;
    Engine::Ref<Engine::RectTransform> to;
    int coinCount = 8;
    float duration = 0.7f;   // seconds of game time each coin flies
    float interval = 0.06f;  // seconds between two coins setting off
    float coinSize = 72.0f;  // canvas units
    std::string sprite = "ui/coin";
    glm::vec4 color{1.0f, 0.8f, 0.2f, 1.0f};

    // The coins in the air now.
    int GetFlyingCount() const { return _flying; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnAddCurrency(int count, bool animate);
    void Launch();

    Engine::Subscriptions _subscriptions;
    int _flying = 0;
};

}  // namespace Ostrel::UI::HUD
