/*
 * Keeps one tool model in step with the equipped skin and fades it when an obstacle is announced.
 * Start builds the first model itself and then listens for equips and obstacles. ChangeSkin
 * replaces the object held in currentPlayer, and the fade reaches the model through that same
 * reference, so it follows a change of skin.
 */
#include "game/player/PlayerSkinController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/tween/TweenManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/foundation/DataManager.hpp"

namespace Ostrel::Game::Player {

void PlayerSkinController::DescribeFields(Engine::FieldVisitor& f) {
    f("shopManager", shopManager);
    f("dataManager", dataManager);
    f("parentTransform", parentTransform);
    f("comingOpacity", comingOpacity, Engine::Range(0.0f, 1.0f));
    f("comingSeconds", comingSeconds, Engine::Range(0.0f, 10.0f));
}

void PlayerSkinController::Start() {
    ChangeSkin();
    if (shopManager)
        _subs.Add(shopManager->EquipEvent.Listen(this, &PlayerSkinController::ChangeSkin));
    if (Managers::GameManager* game = Managers::GameManager::Instance())
        _subs.Add(game->ObstacleComingEvent.Listen(this, &PlayerSkinController::OnObstacleComing));
}

float PlayerSkinController::GetToolOpacity() const {
    const Engine::GameObject* tool = currentPlayer.Get();
    const auto* renderer = tool ? tool->GetComponent<Engine::MeshRenderer>() : nullptr;
    // Without a model or a renderer the tool counts as opaque.
    return renderer ? renderer->GetMaterialColor().a : 1.0f;
}

void PlayerSkinController::SetToolOpacity(float opacity) {
    Engine::GameObject* tool = currentPlayer.Get();
    if (auto* renderer = tool ? tool->GetComponent<Engine::MeshRenderer>() : nullptr) {
        glm::vec4 color = renderer->GetMaterialColor();
        color.a = opacity;
        renderer->SetMaterialColor(color);
    }
}

// A second obstacle close behind the first starts the wait again from the faded look.
void PlayerSkinController::OnObstacleComing() {
    // With no model there is nothing to fade, and a comingOpacity of 1 turns the effect off.
    if (!currentPlayer || comingOpacity >= 1.0f)
        return;
    Engine::TweenManager& tweens = Engine::TweenManager::Of(GetRuntime());
    // Both tweens below carry this component as their target, so this removes what is left of an
    // earlier pair. Otherwise its return to opaque would write the opacity against the new fade.
    tweens.KillTarget(*this);
    const Engine::Ref<PlayerSkinController> self(this);
    const auto set = [self](float a) {
        if (self)
            self->SetToolOpacity(a);
    };
    // Starts from the present opacity, so a fade interrupted midway does not jump.
    tweens.Float(GetToolOpacity(), comingOpacity, FadeSeconds, set).SetTarget(*this);
    // With the defaults the tool is faded at 0.12 s, starts back at 0.8 s and is opaque at 0.92 s.
    // A comingSeconds below FadeSeconds would let both tweens write at once.
    tweens.Float(comingOpacity, 1.0f, FadeSeconds, set).SetDelay(comingSeconds).SetTarget(*this);
}

void PlayerSkinController::ChangeSkin() {
    if (Engine::GameObject* old = currentPlayer.Get())
        GetRuntime().Destroy(*old);
    // Cleared before the early returns, so a skin without a model leaves no reference to the
    // destroyed one.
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
