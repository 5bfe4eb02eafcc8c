#pragma once

#include "engine/core/Component.hpp"

namespace Engine {
class Collider;
}

namespace Ostrel::Game::Player {

class HairController;
class ObstacleController;

// The trigger volumes of hairs and obstacles. Each reacts to the tool (tag "Player") once: it calls
// its controller and then switches its own collider off; other colliders are ignored.
class ContactTrigger : public Engine::Component {
public:
    Engine::Collider* GetCollider() const { return _collider.Get(); }

protected:
    ContactTrigger() = default;
    ContactTrigger(const ContactTrigger& other) : Component(other) {}

    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    // Tells the controller; false when there is none to tell (the volume then stays on).
    virtual bool Report() = 0;

private:
    Engine::Ref<Engine::Collider> _collider;
};

// The volume the lowered tool touches when it shaves the hair.
class HairTrigger final : public ContactTrigger {
public:
    HairTrigger() = default;
    HairTrigger(const HairTrigger& other) = default;

    Engine::Ref<HairController> hairController;

    void Inject(HairController& controller);
    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    bool Report() override;
};

// The volume that reports a hair passed unshaved.
class HairMissTrigger final : public ContactTrigger {
public:
    HairMissTrigger() = default;
    // A copy waits for its own controller to introduce itself.
    HairMissTrigger(const HairMissTrigger& other) : ContactTrigger(other) {}

    void Inject(HairController& controller);

protected:
    bool Report() override;

private:
    Engine::Ref<HairController> _hairController;
};

// The volume whose touch hits the player.
class ObstacleTrigger final : public ContactTrigger {
public:
    ObstacleTrigger() = default;
    // A copy waits for its own controller to introduce itself.
    ObstacleTrigger(const ObstacleTrigger& other) : ContactTrigger(other) {}

    void Inject(ObstacleController& controller);

protected:
    bool Report() override;

private:
    Engine::Ref<ObstacleController> _obstacleController;
};

// The volume before an obstacle that announces it.
class ObstacleComingTrigger final : public ContactTrigger {
public:
    ObstacleComingTrigger() = default;
    // A copy waits for its own controller to introduce itself.
    ObstacleComingTrigger(const ObstacleComingTrigger& other) : ContactTrigger(other) {}

    void Inject(ObstacleController& controller);

protected:
    bool Report() override;

private:
    Engine::Ref<ObstacleController> _obstacleController;
};

}  // namespace Ostrel::Game::Player
