#pragma once

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsComponents.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace PhysicsTest {

// Writes every contact its object hears of as "<this object>:<other object>".
class ContactLog final : public Engine::Component {
public:
    explicit ContactLog(std::vector<std::string>* to = nullptr) : log(to) {}
    ContactLog(const ContactLog&) = default;
    std::vector<std::string>* log = nullptr;

protected:
    void OnTriggerEnter(Engine::Collider& other) override { Note(other); }
    void OnTriggerEnter2D(Engine::Collider2D& other) override { Note(other); }

private:
    void Note(const Engine::Component& other) {
        if (log)
            log->push_back(GetName() + ":" + other.GetName());
    }
};

// The game's trigger volumes: a contact with the "Player" reports once, then the volume switches its
// own collider off.
class OnceTrigger final : public Engine::Component {
public:
    OnceTrigger() = default;
    OnceTrigger(const OnceTrigger& other) : Engine::Component(other), log(other.log) {}
    std::vector<std::string>* log = nullptr;
    int reports = 0;

protected:
    void Awake() override { _collider = GetComponent<Engine::ColliderBase>(); }
    void OnTriggerEnter(Engine::Collider& other) override { Touched(other); }
    void OnTriggerEnter2D(Engine::Collider2D& other) override { Touched(other); }

private:
    void Touched(const Engine::Component& other) {
        if (!other.CompareTag("Player"))
            return;
        ++reports;
        if (log)
            log->push_back(GetName());
        if (_collider)
            _collider->SetEnabled(false);
    }
    Engine::Ref<Engine::ColliderBase> _collider;
};

// A headless runtime whose every Step runs exactly one fixed step.
struct World {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};
    std::vector<std::string> log;

    World() {
        Engine::RegisterPhysicsComponents(runtime.GetRegistry());
        platform.Step(runtime, 0.0);  // the first frame only starts the clock
    }
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            platform.Step(runtime, 0.02);
    }
    Engine::PhysicsWorld& Physics() { return Engine::PhysicsWorld::Of(runtime); }

    // An object with a contact log and a collider of type C, at `position`.
    template <class C>
    C& Add(const std::string& name, const glm::vec3& position, bool trigger,
           const std::string& tag = "Untagged") {
        Engine::GameObject& o = runtime.CreateObject(name);
        o.SetTag(tag);
        o.GetTransform().SetPosition(position);
        o.AddComponent<ContactLog>(&log);
        C& c = o.AddComponent<C>();
        c.SetTrigger(trigger);
        return c;
    }
    Engine::SphereCollider& Sphere(const std::string& name, const glm::vec3& position, float radius,
                                   bool trigger, const std::string& tag = "Untagged") {
        auto& c = Add<Engine::SphereCollider>(name, position, trigger, tag);
        c.SetRadius(radius);
        return c;
    }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
};

}  // namespace PhysicsTest
