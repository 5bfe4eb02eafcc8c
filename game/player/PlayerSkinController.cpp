/*
 * Keeps one model instance in step with the equipped skin. Start builds it once, then subscribes
 * ChangeSkin to the shop's equip event, so the first model and later ones go through the same
 * replace routine. The shop manager supplies the skin and the data manager its template, while
 * currentPlayer remembers the instance so that the next change can destroy it.
 */
#include "game/player/PlayerSkinController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/foundation/DataManager.hpp"

namespace Ostrel::Game::Player {

void PlayerSkinController::DescribeFields(Engine::FieldVisitor& f) {
    f("shopManager", shopManager);
    f("dataManager", dataManager);
    f("parentTransform", parentTransform);
}

void PlayerSkinController::Start() {
    ChangeSkin();
    if (shopManager)
        _subs.Add(shopManager->EquipEvent.Listen(this, &PlayerSkinController::ChangeSkin));
}

void PlayerSkinController::ChangeSkin() {
    if (Engine::GameObject* old = currentPlayer.Get())
        GetRuntime().Destroy(*old);
    // Cleared ahead of the early returns, so a missing manager or a skin without a prefab leaves
    // the reference empty and not on the object just destroyed.
    currentPlayer = nullptr;
    if (!shopManager || !dataManager)
        return;
    const Data::Skin skin = shopManager->GetEquippedSkin();
    const Engine::GameObject* prefab = dataManager->GetBulletPrefab(skin);
    if (!prefab) {
        Engine::Log::Warning("PLAYER: skin {} has no model in the skin table", static_cast<int>(skin));
        return;
    }
    Engine::Transform* parent = parentTransform ? parentTransform.Get() : &GetTransform();
    currentPlayer = &GetRuntime().Instantiate(*prefab, parent);
}

}  // namespace Ostrel::Game::Player
