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
// every equip, under parentTransform with the template's own local placement.
class PlayerSkinController : public Engine::Component {
public:
    PlayerSkinController() = default;
    PlayerSkinController(const PlayerSkinController& other) = default;

    Engine::Ref<Managers::ShopSystem::ShopManager> shopManager;
    Engine::Ref<Data::DataManager> dataManager;
    Engine::Ref<Engine::Transform> parentTransform;
    // The model shown now; empty before the first ChangeSkin or for a skin without a model.
    Engine::Ref<Engine::GameObject> currentPlayer;

    void ChangeSkin();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    Engine::Subscriptions _subs;
};

}  // namespace Ostrel::Game::Player
