#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"

namespace Engine {
class PathCreator;
}

namespace Ostrel::Road {

// Places the multiplier gates on the segment that a race end adds to the final path, and removes
// them again at the next level load. It shares its placement with the final path object.
class GateCreator : public Engine::Component {
public:
    GateCreator() = default;
    // A copy places gates of its own: it starts with no path and no gates.
    GateCreator(const GateCreator& other)
        : Component(other),
          tempPrefab(other.tempPrefab),
          startGateMultiplier(other.startGateMultiplier),
          _positiveColor(other._positiveColor),
          _negativeColor(other._negativeColor),
          _colored(other._colored) {}

    Engine::Ref<Engine::GameObject> tempPrefab;
    int startGateMultiplier = 2;

    // Removes the gates of the last race and takes the final path to place the next ones on.
    void Init(Engine::PathCreator& pathCreator);
    void DeleteGates();
    // The index of the anchor before the final path's last one.
    int GetPreLastIndex() const;
    // Splits the stretch from the anchor before the last one to the path's end into `gatesCount`
    // equal parts and stands a gate in the middle of each, multipliers counting up from
    // startGateMultiplier in road order.
    void CreateGates(int gatesCount);
    Engine::GameObject* CreateObject(float coord, int gateMultiplier);
    void SetPositionAtCoordinate(Engine::GameObject& newObject, float coordinate);

    // The gates made since the last deletion, in road order; a destroyed gate reads as empty.
    const std::vector<Engine::Ref<Engine::GameObject>>& GetGates() const { return _gates; }
    // The colours of the gates standing and of those made from now on (a level's theme); without a
    // call the gates keep the template's.
    void SetGateColors(const glm::vec4& positive, const glm::vec4& negative);

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    Engine::Ref<Engine::PathCreator> _pathCreatorFinish;
    std::vector<Engine::Ref<Engine::GameObject>> _gates;
    glm::vec4 _positiveColor{1.0f};
    glm::vec4 _negativeColor{1.0f};
    bool _colored = false;
};

}  // namespace Ostrel::Road
