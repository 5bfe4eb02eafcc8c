/*
 * Shows one preview object at a time and turns it. Start and each equip lead through SetSkin to
 * ShowBulletInShop, which moves _currentSkin to the matching entry; Update then spins that entry's
 * picture.
 */
#include "game/player/ShopSkinView.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Image.hpp"
#include "game/economy/ShopManager.hpp"

namespace Ostrel::Game::Player {

void ShopSkinView::DescribeFields(Engine::FieldVisitor& f) {
    f("shopManager", shopManager);
    f("skinsView", skinsView);
    f("spinSpeed", spinSpeed, Engine::Range(-36000.0f, 36000.0f));
}

void ShopSkinView::Start() {
    SetSkin();
    if (shopManager)
        _subs.Add(shopManager->EquipEvent.Listen(this, &ShopSkinView::SetSkin));
}

void ShopSkinView::SetSkin() {
    if (shopManager)
        ShowBulletInShop(shopManager->GetEquippedSkin());
}

void ShopSkinView::ShowBulletInShop(Data::Skin skin) {
    for (const Data::SkinPrefabByType& entry : skinsView) {
        // The first entry for a skin wins; later duplicates are never reached.
        if (entry.skin != skin)
            continue;
        if (_currentSkin && _currentSkin != &entry && _currentSkin->playerPrefab)
            _currentSkin->playerPrefab->SetActive(false);
        // Points into skinsView, so the list must not grow or shrink afterwards.
        _currentSkin = &entry;
        if (entry.playerPrefab)
            entry.playerPrefab->SetActive(true);
        return;
    }
}

void ShopSkinView::Update() {
    if (!_currentSkin || !_currentSkin->playerPrefab)
        return;
    // Wrapping keeps the angle small: 350 plus 22.5 gives 12.5. The angle is shared, so a new
    // preview carries on where the last one was.
    _yaw = std::fmod(_yaw + spinSpeed * GetRuntime().GetTime().UnscaledDeltaTime(), 360.0f);
    if (auto* picture = _currentSkin->playerPrefab->GetComponent<Engine::Image>()) {
        glm::vec3 rotation = picture->GetModelRotation();
        rotation.y = _yaw;
        picture->SetModelRotation(rotation);
    }
}

}  // namespace Ostrel::Game::Player
