/*
 * A collider tagged "Player" entering a volume reaches OnTriggerEnter in the base class, which
 * asks the subclass's Report to make one call on its controller. Report's result decides whether
 * the volume is used up: true disables the collider found in Awake, false leaves it on, so a later
 * entry tries again. Controllers hand themselves over through Inject, which has to happen before
 * the first contact for that contact to count.
 */
#include "game/player/ContactTriggers.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "game/player/HairController.hpp"
#include "game/player/ObstacleController.hpp"

namespace Ostrel::Game::Player {

void ContactTrigger::Awake() {
    _collider = GetComponent<Engine::Collider>();
    if (!_collider)
        Engine::Log::Warning("PLAYER: {}: \"{}\" has no collider of its own, so it never reports",
                             Engine::RuntimeTypeName(typeid(*this)), GetName());
}

void ContactTrigger::OnTriggerEnter(Engine::Collider& other) {
    if (!other.CompareTag("Player"))
        return;
    if (!Report()) {
        Engine::Log::Warning("PLAYER: {}: \"{}\" has no controller to report to; add it to the template",
                             Engine::RuntimeTypeName(typeid(*this)), GetName());
        return;
    }
    // Switched off only after a successful report, so a contact that came before Inject does not
    // use the volume up.
    if (Engine::Collider* own = _collider.Get())
        own->SetEnabled(false);
}

void HairTrigger::DescribeFields(Engine::FieldVisitor& f) {
    // This link can also come from the scene data; the other three volumes get their controller
    // from Inject alone.
    f("hairController", hairController);
}
void HairTrigger::Inject(HairController& controller) {
    hairController = &controller;
}
bool HairTrigger::Report() {
    if (!hairController)
        return false;
    hairController->HairTouched();
    return true;
}

void HairMissTrigger::Inject(HairController& controller) {
    _hairController = &controller;
}
bool HairMissTrigger::Report() {
    if (!_hairController)
        return false;
    _hairController->HairMissed();
    return true;
}

void ObstacleTrigger::Inject(ObstacleController& controller) {
    _obstacleController = &controller;
}
bool ObstacleTrigger::Report() {
    if (!_obstacleController)
        return false;
    _obstacleController->OnTouched();
    return true;
}

void ObstacleComingTrigger::Inject(ObstacleController& controller) {
    _obstacleController = &controller;
}
bool ObstacleComingTrigger::Report() {
    if (!_obstacleController)
        return false;
    _obstacleController->OnObstacleComing();
    return true;
}

}  // namespace Ostrel::Game::Player
