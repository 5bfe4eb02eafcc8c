#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"
#include "game/foundation/SkinsResources.hpp"

namespace Ostrel::Managers::ShopSystem {
class ShopManager;
}

namespace Ostrel::Game::Player {

// The shop's preview of the worn skin: one preview object per skin placed in the shop window, the worn
// one on and turning at spinSpeed degrees a second (real time: the shop is open while the game waits).
// A skin without an entry keeps the previous preview.
class ShopSkinView : public Engine::Component {
public:
    ShopSkinView() = default;
    ShopSkinView(const ShopSkinView& other) = default;

    Engine::Ref<Managers::ShopSystem::ShopManager> shopManager;
    std::vector<Data::SkinPrefabByType> skinsView;
    float spinSpeed = 45.0f;

    // The entry whose preview is on, or nullptr.
    const Data::SkinPrefabByType* CurrentSkin() const { return _currentSkin; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void Update() override;

private:
    void SetSkin();
    void ShowBulletInShop(Data::Skin skin);

    const Data::SkinPrefabByType* _currentSkin = nullptr;
    float _yaw = 0.0f;
    Engine::Subscriptions _subs;
};

}  // namespace Ostrel::Game::Player
