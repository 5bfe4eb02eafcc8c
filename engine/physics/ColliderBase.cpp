/*
 * Links a collider's life and settings to the physics world. OnEnable joins it, OnDisable or the
 * destructor leaves it, and changes of kind or shape are passed on in between. _body is the slot
 * the world assigned, and kNoBody means the collider is in no world, in which case queries report
 * no contacts.
 */
#include "engine/physics/ColliderBase.hpp"

#include "engine/core/Fields.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace Engine {

ColliderBase::~ColliderBase() {
    // The runtime tears objects down without OnDisable when it ends.
    if (_body != kNoBody)
        if (PhysicsWorld* world = _world.Get())
            world->Remove(*this);
}

void ColliderBase::SetTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger)
        return;
    _isTrigger = isTrigger;
    // Outside the world storing the flag is enough, since Add reads it on joining.
    if (PhysicsWorld* world = _world.Get(); world && _body != kNoBody)
        world->Reclassify(*this);
}

void ColliderBase::SetDynamic(bool dynamic) {
    if (_dynamic == dynamic)
        return;
    _dynamic = dynamic;
    if (PhysicsWorld* world = _world.Get(); world && _body != kNoBody)
        world->Reclassify(*this);
}

bool ColliderBase::IsTouching(const ColliderBase& other) const {
    const PhysicsWorld* world = _world.Get();
    return world && _body != kNoBody && world->AreTouching(*this, other);
}

std::size_t ColliderBase::GetContactCount() const {
    const PhysicsWorld* world = _world.Get();
    return (world && _body != kNoBody) ? world->ContactCountOf(*this) : 0;
}

void ColliderBase::ForEachContact(const std::function<void(ColliderBase&)>& visit) const {
    const PhysicsWorld* world = _world.Get();
    if (world && _body != kNoBody)
        world->ForEachContactOf(*this, visit);
}

void ColliderBase::DescribeFields(FieldVisitor& f) {
    f("isTrigger", _isTrigger);
    f("dynamic", _dynamic);
}

void ColliderBase::OnEnable() {
    PhysicsWorld& world = PhysicsWorld::Of(GetRuntime());
    // Of creates the world on first use. Later calls go through this reference instead, so they
    // never create one and do nothing once it no longer resolves.
    _world = &world;
    world.Add(*this);
}

void ColliderBase::OnDisable() {
    if (PhysicsWorld* world = _world.Get(); world && _body != kNoBody)
        world->Remove(*this);
}

void ColliderBase::OnTransformChanged() {
    ShapeChanged();
}

void ColliderBase::ShapeChanged() {
    // A change made while switched off needs no mark, because Add marks every new member.
    if (_body == kNoBody)
        return;
    if (PhysicsWorld* world = _world.Get())
        world->MarkMoved(*this);
}

}  // namespace Engine
