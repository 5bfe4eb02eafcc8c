/*
 * Creates gates as copies of a template, spaced evenly over the last segment of a path, and keeps
 * references to them for later removal or recolouring. Init has to supply the path first; without
 * it CreateGates does nothing. CreateGates measures the segment, and CreateObject makes, scales,
 * poses and numbers each copy. Theme colours are remembered, so they reach gates made after the
 * theme was applied.
 */
#include "game/road/GateCreator.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/paths/PathCreator.hpp"
#include "game/road/GateController.hpp"

namespace Ostrel::Road {

namespace {
// World scale `world` under a parent of world scale `parent`, axis by axis (exact for parents
// without rotation, the usual case for the gate creator).
glm::vec3 LocalScaleFor(const glm::vec3& world, const glm::vec3& parent) {
    // An axis where the parent's scale is zero keeps the world value, which avoids a division by
    // zero. World 1 under parent 2 gives local 0.5.
    glm::vec3 local = world;
    for (int i = 0; i < 3; ++i)
        if (parent[i] != 0.0f)
            local[i] = world[i] / parent[i];
    return local;
}
}  // namespace

void GateCreator::DescribeFields(Engine::FieldVisitor& f) {
    f("tempPrefab", tempPrefab);
    f("startGateMultiplier", startGateMultiplier, Engine::Range(0, 1000));
}

void GateCreator::Init(Engine::PathCreator& pathCreator) {
    DeleteGates();
    _pathCreatorFinish = &pathCreator;
}

void GateCreator::DeleteGates() {
    for (const auto& gate : _gates)
        if (gate)
            GetRuntime().Destroy(*gate);
    _gates.clear();
}

int GateCreator::GetPreLastIndex() const {
    // Anchors of a cubic Bézier path lie three points apart, so the last is at count - 1 and the
    // one before at count - 4. Seven points have anchors 0, 3 and 6, and this returns 3. A
    // negative result means there is no segment to use.
    return _pathCreatorFinish ? _pathCreatorFinish->GetBezierPath().NumPoints() - 4 : -1;
}

void GateCreator::CreateGates(int gatesCount) {
    Engine::PathCreator* path = _pathCreatorFinish.Get();
    const int preLast = GetPreLastIndex();
    if (!path || preLast < 0)
        return;
    const glm::vec3 segmentStart = GetTransform().TransformPoint(path->GetBezierPath().GetPoint(preLast));
    const float start = path->GetClosestDistanceAlongPath(segmentStart);
    // Leaves before the division below, which needs a positive count.
    if (gatesCount <= 0)
        return;

    const float end = path->GetLength();
    // From 10 to 30 with four gates the step is 5, and the gates stand at 12.5, 17.5, 22.5 and
    // 27.5.
    const float step = (end - start) / static_cast<float>(gatesCount);
    float distance = start + step / 2.0f;
    for (int k = 0; k < gatesCount; ++k) {
        // A stretch without length has a step of zero and stops here at once, so no gates pile up
        // on the end point.
        if (distance >= end)
            break;
        if (Engine::GameObject* gate = CreateObject(distance, startGateMultiplier + k))
            _gates.emplace_back(gate);
        distance += step;
    }
}

Engine::GameObject* GateCreator::CreateObject(float coord, int gateMultiplier) {
    if (!tempPrefab)
        return nullptr;
    const Engine::Transform& original = tempPrefab->GetTransform();
    Engine::Transform& parent = GetTransform();
    Engine::GameObject& gate =
        GetRuntime().Instantiate(*tempPrefab, original.GetPosition(), original.GetRotation(), &parent);
    // Keeps the copy at the template's world size whatever the scale of this parent.
    gate.GetTransform().SetLocalScale(LocalScaleFor(original.GetLossyScale(), parent.GetLossyScale()));
    SetPositionAtCoordinate(gate, coord);
    if (auto* controller = gate.GetComponent<GateController>()) {
        controller->Init(gateMultiplier);
        if (_colored)
            controller->SetColors(_positiveColor, _negativeColor);
    }
    return &gate;
}

void GateCreator::SetGateColors(const glm::vec4& positive, const glm::vec4& negative) {
    _positiveColor = positive;
    _negativeColor = negative;
    // Marks the colours as given, so CreateObject applies them to later gates too.
    _colored = true;
    for (const auto& gate : _gates)
        if (gate)
            if (auto* controller = gate->GetComponent<GateController>())
                controller->SetColors(positive, negative);
}

void GateCreator::SetPositionAtCoordinate(Engine::GameObject& newObject, float coordinate) {
    if (!_pathCreatorFinish)
        return;
    const Engine::PathPose pose = _pathCreatorFinish->GetPoseAtDistance(coordinate, Engine::EndOfPath::Wrap);
    Engine::Transform& t = newObject.GetTransform();
    t.SetPosition(pose.position);
    t.SetRotation(pose.rotation);
}

}  // namespace Ostrel::Road
