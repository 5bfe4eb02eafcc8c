/*
 * Reshapes the final path from two game events and passes gate placement on to the gate creator.
 * The race end appends a segment sized by the bonus and then asks for gates on it; the level load
 * takes that segment off again. The point count stored in Start is what tells a lengthened path
 * from an authored one. Missing references turn the affected steps into no-ops.
 */
#include "game/road/FinalPathController.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/paths/PathCreator.hpp"
#include "game/flow/GameManager.hpp"
#include "game/road/GateCreator.hpp"

namespace Ostrel::Road {

void FinalPathController::DescribeFields(Engine::FieldVisitor& f) {
    f("pathCreatorFinish", pathCreatorFinish);
    f("gateCreator", gateCreator);
    f("minGates", minGates, Engine::Range(0, MaxGates));
    f("maxGates", maxGates, Engine::Range(0, MaxGates));
    f("minPathDistance", minPathDistance, Engine::Range(0.0f, 1000.0f));
    f("maxPathDistance", maxPathDistance, Engine::Range(0.0f, 1000.0f));
}

void FinalPathController::Start() {
    // Counted before a race can add anything, since OnLoadLevel compares against this number.
    if (pathCreatorFinish)
        _defaultNumPoints = pathCreatorFinish->GetBezierPath().NumPoints();
    _gameManager = Managers::GameManager::Instance();
    if (_gameManager) {
        _subscriptions.Add(_gameManager->LevelLoadedEvent.Listen(this, &FinalPathController::OnLoadLevel));
        _subscriptions.Add(
            _gameManager->RaceRoadEndEvent.Listen(this, &FinalPathController::OnRaceRoadEndEvent));
    }
}

void FinalPathController::OnDestroy() {
    _subscriptions.Clear();
}

void FinalPathController::Init(const glm::vec3& pathPosition, const glm::vec3& startPathPoint) {
    if (gateCreator && pathCreatorFinish)
        gateCreator->Init(*pathCreatorFinish);
    // The object must be moved before its first point: MoveFirstPoint converts the world position
    // with this transform, and a later move would carry the anchor away from the main road's end.
    GetTransform().SetPosition(pathPosition);
    MoveFirstPoint(startPathPoint);
}

void FinalPathController::MoveFirstPoint(const glm::vec3& newPosition) {
    if (!pathCreatorFinish)
        return;
    // The path object shares this object's placement, so its local space is ours.
    pathCreatorFinish->GetBezierPath().MovePoint(0, GetTransform().InverseTransformPoint(newPosition));
}

void FinalPathController::AddNewPointToEnd(float multiplier) {
    if (!pathCreatorFinish)
        return;
    Engine::BezierPath& bezier = pathCreatorFinish->GetBezierPath();
    // These are local coordinates, so scaling runs from the path's origin: a last z of 10 with
    // multiplier 2.5 puts the new anchor at 25, while x is kept.
    const glm::vec3 last = bezier.GetPoint(bezier.NumPoints() - 1);
    bezier.AddSegmentToEnd({last.x, last.y * multiplier, last.z * multiplier});
    pathCreatorFinish->RebuildNow();
}

void FinalPathController::CreateGates(int gateCount) {
    if (gateCreator)
        gateCreator->CreateGates(gateCount);
}

void FinalPathController::OnLoadLevel() {
    if (!pathCreatorFinish)
        return;
    Engine::BezierPath& bezier = pathCreatorFinish->GetBezierPath();
    // Removes one segment, the amount one race end adds; a path still at its authored count is
    // left whole.
    if (bezier.NumPoints() != _defaultNumPoints)
        bezier.DeleteSegment(bezier.NumPoints() - 1);
}

void FinalPathController::OnRaceRoadEndEvent(float bonus) {
    // With the default distances, a bonus of 0.5 gives 2.5, while 0.2 gives 1 and is raised to the
    // minimum of 2.
    const float multiplier = std::max(maxPathDistance * bonus, minPathDistance);
    AddNewPointToEnd(multiplier);
    // Truncated towards zero before the floor applies: 14 x 0.07 = 0.98 gives no gate of its own.
    const int gates = std::max(static_cast<int>(static_cast<float>(maxGates) * bonus), minGates);
    // Gates come after the new segment, because the gate creator places them on whatever segment
    // is last.
    CreateGates(gates);
}

}  // namespace Ostrel::Road
