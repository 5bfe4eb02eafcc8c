#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {
class GameObject;
class Collider2D;
}  // namespace Engine

namespace Ostrel::UI::Victory {
class AdditionalRewardController;
}

namespace Ostrel::UI::Victory::AdditionalReward {

// The picker of the victory roulette: it slides to and fro along its local x between the two turning
// points at a constant speed on game time (so it stands still while the game is paused), and at every
// physics step it reads the multiplier of each cell its 2D collider touches. The picker's collider is
// the moving side (not a trigger); the cells carry triggers. Cells and picker are placed through their
// Transforms: 2D colliders do not see the RectTransform layout.
class RouletteController : public Engine::Component {
public:
    RouletteController() = default;
    // A copy takes the scene data; it finds its collider and start position when it wakes.
    RouletteController(const RouletteController& other)
        : Component(other),
          picker(other.picker),
          speed(other.speed),
          minPositionX(other.minPositionX),
          maxPositionX(other.maxPositionX) {}

    Engine::Ref<Engine::GameObject> picker;
    float speed = 0.0f;  // local units per second
    float minPositionX = 0.0f;
    float maxPositionX = 0.0f;

    void Inject(AdditionalRewardController* controller) { _additionalRewardController = controller; }
    // Back to the start position, running; the direction of motion is kept from before.
    void TurnRoulette();
    void StopRoulette() { _isRouletteStopped = true; }

    bool IsRouletteStopped() const { return _isRouletteStopped; }
    // -1 towards smaller x, +1 towards larger x.
    int GetSide() const { return _side; }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void CaptureStartPosition();
    void OnPickerTouch(Engine::Collider2D& other);
    void MultiplierChange(int multiplier);

    glm::vec3 _pickerStartPosition{0.0f};
    bool _startCaptured = false;
    int _side = -1;
    bool _isRouletteStopped = false;
    Engine::Ref<AdditionalRewardController> _additionalRewardController;
    Engine::Ref<Engine::Collider2D> _pickerCollider;
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ostrel::UI::Victory::AdditionalReward
