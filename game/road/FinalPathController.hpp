#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {
class PathCreator;
}
namespace Ostrel::Managers {
class GameManager;
}

namespace Ostrel::Road {

class GateCreator;

// The short authored path the player runs after the main road. Each level load joins it to the main
// road's end and drops what the last race added; each race end lengthens it by one segment, in
// proportion to the race bonus, and has the gate creator stand the multiplier gates on that segment.
//
// The final path object, this controller and the gate creator share one placement: world points are
// taken into the path's local space with this object's transform. The path is authored with its
// anchors running away from the first one along its local z axis.
class FinalPathController : public Engine::Component {
public:
    // The most gates a final path may hold: each is a template copy with its own trigger.
    static constexpr int MaxGates = 100;

    FinalPathController() = default;
    // A copy subscribes for itself when it starts.
    FinalPathController(const FinalPathController& other)
        : Component(other),
          pathCreatorFinish(other.pathCreatorFinish),
          gateCreator(other.gateCreator),
          minGates(other.minGates),
          maxGates(other.maxGates),
          minPathDistance(other.minPathDistance),
          maxPathDistance(other.maxPathDistance) {}

    Engine::Ref<Engine::PathCreator> pathCreatorFinish;
    Engine::Ref<GateCreator> gateCreator;
    int minGates = 1;
    int maxGates = 14;
    float minPathDistance = 2.0f;
    float maxPathDistance = 5.0f;

    // At every level load: removes the old gates, puts this object at `pathPosition` and the path's
    // first anchor on `startPathPoint` (both world), where the main road ends.
    void Init(const glm::vec3& pathPosition, const glm::vec3& startPathPoint);
    void MoveFirstPoint(const glm::vec3& newPosition);
    // Appends a segment ending at the last point with its local y and z scaled by `multiplier`.
    void AddNewPointToEnd(float multiplier);
    void CreateGates(int gateCount);
    void OnLoadLevel();
    // `bonus` is the race bar's fill, 0 to 1.
    void OnRaceRoadEndEvent(float bonus);

    // The path's point count as authored, taken when the scene starts.
    int GetDefaultNumPoints() const { return _defaultNumPoints; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int _defaultNumPoints = 0;
    Engine::Ref<Managers::GameManager> _gameManager;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::Road
