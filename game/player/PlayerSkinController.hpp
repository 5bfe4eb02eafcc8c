#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

namespace Ostrel::Data {
class DataManager;
}
namespace Ostrel::Managers::ShopSystem {
class ShopManager;
}

namespace Ostrel::Game::Player {

// Puts the worn skin's model on the player's tool: made when the scene starts and made again at
// every equip, under parentTransform with the template's own local placement. As an obstacle comes
// up the tool fades to comingOpacity for comingSeconds, so the body of a big tool (a mower, a
// chainsaw) never hides what it is about to meet, and then comes back.
class PlayerSkinController : public Engine::Component {
public:
    PlayerSkinController() = default;
    PlayerSkinController(const PlayerSkinController& other) = default;

    Engine::Ref<Managers::ShopSystem::ShopManager> shopManager;
    Engine::Ref<Data::DataManager> dataManager;
    Engine::Ref<Engine::Transform> parentTransform;
    // The model shown now; empty before the first ChangeSkin or for a skin without a model.
    Engine::Ref<Engine::GameObject> currentPlayer;
    float comingOpacity = 0.45f;
    float comingSeconds = 0.8f;
    static constexpr float FadeSeconds = 0.12f;

    void ChangeSkin();
    // The opacity the tool is drawn with now.
    float GetToolOpacity() const;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    void OnObstacleComing();
    void SetToolOpacity(float opacity);

    Engine::Subscriptions _subs;
};

}  // namespace Ostrel::Game::Player
