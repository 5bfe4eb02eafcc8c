#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "game/road/LevelThemes.hpp"

namespace Engine {
class Camera;
}
namespace Ostrel::Managers {
class LoadingManager;
}

namespace Ostrel::Road {

class GateCreator;

// Dresses each level in its theme (looks/Themes.json) as the level is built: the camera's sky, the
// tone of the road and the limb, the ground below and the gates' colours, and sets out the theme's
// scenery beside the limb for the length of the road and the race after it. A themes file that cannot
// be used is logged with its file and field, and the levels keep the scene's own colours.
class LevelThemer : public Engine::Component {
public:
    LevelThemer() = default;
    LevelThemer(const LevelThemer& other)
        : Engine::Component(other),
          loadingManager(other.loadingManager),
          camera(other.camera),
          roadSurfaces(other.roadSurfaces),
          limbs(other.limbs),
          ground(other.ground),
          gateCreator(other.gateCreator),
          themesFile(other.themesFile),
          groundHeight(other.groundHeight),
          sceneryFrom(other.sceneryFrom),
          sceneryBeyond(other.sceneryBeyond) {}

    Engine::Ref<Managers::LoadingManager> loadingManager;
    Engine::Ref<Engine::Camera> camera;
    std::vector<Engine::Ref<Engine::MeshRenderer>> roadSurfaces;
    std::vector<Engine::Ref<Engine::MeshRenderer>> limbs;
    Engine::Ref<Engine::MeshRenderer> ground;
    Engine::Ref<GateCreator> gateCreator;
    std::string themesFile = LevelThemes::File;
    // Where the scenery stands: the ground's height, and along the road from sceneryFrom (world z) to
    // sceneryBeyond past the main road's end.
    float groundHeight = -4.0f;
    float sceneryFrom = -20.0f;
    float sceneryBeyond = 90.0f;

    // Dresses the level `level` for a main road `roadLength` long; nothing without themes.
    void Apply(int level, float roadLength);
    // The theme applied last (nullptr before the first, or without themes), and the scenery it set out.
    const LevelTheme* GetAppliedTheme() const { return _applied; }
    std::size_t SceneryCount() const { return _scenery.size(); }
    bool HasThemes() const { return static_cast<bool>(_themes); }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLoadLevel();
    void ClearScenery();

    Engine::Asset<LevelThemes> _themes;
    const LevelTheme* _applied = nullptr;
    std::vector<Engine::Ref<Engine::GameObject>> _scenery;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Road
