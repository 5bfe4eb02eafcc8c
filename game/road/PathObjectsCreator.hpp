#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "game/foundation/GameEnums.hpp"
#include "game/foundation/RoadSector.hpp"

namespace Engine {
class GameObject;
class PathCreator;
}  // namespace Engine

namespace Ostrel::Road {

// Fills the main road with hairs and obstacles at every level load. Each sector is laid from its start
// as a row of hairs, a row of obstacles, a row of hairs, ..., every object one drawn gap beyond the one
// before, until the counts are used up or the next position falls outside the sector's usable length.
// The objects are copies of the DataManager's templates, children of this object (which stands at the
// world origin, unrotated, like the main path), posed in the path frame on the road's centre line.
class PathObjectsCreator : public Engine::Component {
public:
    PathObjectsCreator() = default;
    // A copy takes the scene fields only: the objects placed by the original stay the original's.
    PathObjectsCreator(const PathObjectsCreator& other);

    // Destroys the objects of the previous load, then places those of these sectors.
    void CreateObjectsInPath(const std::vector<Data::RoadSector>& roadSectors);
    void DestroyAllObjects();

    // Every object placed since the last clearing, in placing order.
    const std::vector<Engine::Ref<Engine::GameObject>>& GetAllActiveObjects() const {
        return _allActiveObjects;
    }

    void DescribeFields(Engine::FieldVisitor& f) override;

    // Scene data.
    Engine::Ref<Engine::PathCreator> pathCreator;
    // The length kept free at the end of every sector, and the forward shift of flagged sectors.
    float creationOffset = 0.0f;

protected:
    void Awake() override;

private:
    void CreateObjects(const std::vector<Data::RoadSector>& roadSectors);
    // `isStartOffset` is not read: a flagged sector is shifted through _globalSectorPosition.
    void CreateObjectInSector(const Data::RoadSector& roadSector, bool isStartOffset);
    // False when the row ran out of the sector, which ends the whole sector.
    bool TryCreateObjectInRaw(int rawLength, const Data::RoadSector& roadSector, Engine::GameObject* prefab);
    bool TryCreateObstacleInRaw(int rawLength, const Data::RoadSector& roadSector, Data::ObstacleType type);
    bool IsOutOfSectorRange(float localObjectPosition, float sectorLenght) const;
    // The new object, or nullptr when there is no template.
    Engine::GameObject* CreateGameObject(float coordinate, Engine::GameObject* prefab);
    void SetPositionAtCoordinate(Engine::GameObject& newObject, float coordinate);

    std::vector<Engine::Ref<Engine::GameObject>> _allActiveObjects;
    float _startPositionOffset = 0.0f;
    // Working values of one fill.
    float _globalSectorPosition = 0.0f;
    float _localObjectPosition = 0.0f;
};

}  // namespace Ostrel::Road
