/*
 * Applies a level's theme to the scene whenever a level loads. Awake loads the themes and
 * subscribes to the load event; the handler then finds the current level and its road length and
 * passes both to Apply. Apply recolours the referenced objects and replaces the scenery of the
 * previous level with new rows on both sides of the road. Placement uses no random source, only
 * the row, index and side.
 */
#include "game/road/LevelThemer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Camera.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/road/GateCreator.hpp"
#include "game/road/MainPathController.hpp"

namespace Ostrel::Road {

void LevelThemer::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingManager", loadingManager);
    f("camera", camera);
    f("roadSurfaces", roadSurfaces, Engine::MaxSize(16));
    f("limbs", limbs, Engine::MaxSize(16));
    f("ground", ground);
    f("gateCreator", gateCreator);
    f("themesFile", themesFile, Engine::MaxSize(256));
    f("groundHeight", groundHeight, Engine::Range(-1000.0f, 1000.0f));
    f("sceneryFrom", sceneryFrom, Engine::Range(-1000.0f, 1000.0f));
    f("sceneryBeyond", sceneryBeyond, Engine::Range(0.0f, 1000.0f));
}

void LevelThemer::Awake() {
    try {
        // On a field error the asset stays unset, and Apply later returns before it changes
        // anything.
        _themes = Engine::LoadAsset<LevelThemes>(GetRuntime(), themesFile);
    } catch (const Engine::FieldError& e) {
        Engine::Log::Error("DATA: the level themes cannot be used: {}; every level keeps the scene's colours",
                           e.what());
    }
    if (loadingManager)
        _subscriptions.Add(loadingManager->LoadLevelEvent.Listen(this, &LevelThemer::OnLoadLevel));
}

void LevelThemer::OnDestroy() {
    _subscriptions.Clear();
}

void LevelThemer::OnLoadLevel() {
    const Managers::GameManager* game = Managers::GameManager::Instance();
    const int level = game ? game->GetCurrentLevel() : 1;
    // Without level data the length stays 0, and scenery still covers the run from sceneryFrom to
    // sceneryBeyond.
    float length = 0.0f;
    if (const Data::DataManager* data = Data::DataManager::Instance())
        length = RoadLength(data->GetLevel(level).RoadSectors);
    Apply(level, length);
}

void LevelThemer::ClearScenery() {
    for (Engine::Ref<Engine::GameObject>& item : _scenery)
        if (item)
            GetRuntime().Destroy(*item);
    _scenery.clear();
}

void LevelThemer::Apply(int level, float roadLength) {
    const LevelTheme* theme = _themes ? _themes->ForLevel(level) : nullptr;
    if (!theme)
        return;
    // Points into the loaded themes asset, so it is valid only as long as that asset is held.
    _applied = theme;
    if (camera)
        camera->SetSky({theme->skyZenith, theme->skyHorizon, theme->skyBelow});
    for (Engine::Ref<Engine::MeshRenderer>& surface : roadSurfaces)
        if (surface)
            surface->SetMaterialColor(theme->road);
    for (Engine::Ref<Engine::MeshRenderer>& limb : limbs)
        if (limb)
            limb->SetMaterialColor(theme->limb);
    if (ground)
        ground->SetMaterialColor(theme->ground);
    if (gateCreator)
        gateCreator->SetGateColors(theme->gatePositive, theme->gateNegative);

    // The scenery is set out again for each level: the road's length changes with it. Rows alternate
    // sides' phase and lean a little, so the rows do not read as a fence.
    ClearScenery();
    // The clamp bounds the length before it decides how many objects are created. A road of 200
    // with the default 90 beyond gives 290.
    const float to = std::clamp(roadLength, 0.0f, 10000.0f) + sceneryBeyond;
    for (std::size_t r = 0; r < theme->scenery.size(); ++r) {
        const ThemeScenery& row = theme->scenery[r];
        // Both ends count, hence the + 1: from -20 to 290 at spacing 20 is 15.5 steps, floored to
        // 15, so 16 items a side unless MaxPerSide is lower. A range that ends well before it
        // starts gives zero or less, and the loop is skipped.
        const int count = std::min(ThemeScenery::MaxPerSide,
                                   static_cast<int>(std::floor((to - sceneryFrom) / row.spacing)) + 1);
        for (int i = 0; i < count; ++i) {
            for (int side = -1; side <= 1; side += 2) {
                // The positive side is shifted by half a spacing: at spacing 20 from -20, the
                // first pair stands at z = -20 and z = -10.
                const float phase = side > 0 ? 0.5f : 0.0f;
                const float z = sceneryFrom + (static_cast<float>(i) + phase) * row.spacing;
                // A fixed wobble from the item's place: the same level looks the same every time.
                const float wobble =
                    std::sin(static_cast<float>(i * 7 + static_cast<int>(r) * 3 + side) * 1.7f);
                Engine::GameObject& item = GetRuntime().CreateObject("Scenery", &GetTransform());
                Engine::Transform& t = item.GetTransform();
                // The sine stays within -1 and 1, so a row with side 12 stands between 10.5 and
                // 13.5 from the centre line.
                t.SetPosition({static_cast<float>(side) * (row.side + wobble * 1.5f), groundHeight, z});
                // Sizes vary between 0.8 and 1.2 times the row's own.
                t.SetLocalScale(row.size * (1.0f + 0.2f * wobble));
                // glm takes these Euler angles in radians, so items turn about the vertical axis
                // by up to 3 radians either way.
                t.SetRotation(glm::quat(glm::vec3(0.0f, wobble * 3.0f, 0.0f)));
                auto& renderer = item.AddComponent<Engine::MeshRenderer>();
                renderer.mesh = row.model;
                renderer.SetMaterialColor(row.color);
                // ClearScenery destroys what this list holds, so an item left out would outlive
                // its level.
                _scenery.emplace_back(&item);
            }
        }
    }
}

}  // namespace Ostrel::Road
