/*
 * Finds which colliders overlap after each fixed step and tells both sides. A collider holds a
 * slot in _bodies; joining, moving or changing kind marks it dirty, and Step later reads its
 * volume, files it in one of four grids, compares its overlaps with its contacts and runs the
 * callbacks. Leaving ends contacts at once instead. Contact slots are reused, so a contact is
 * named by slot and serial together. Callbacks may add bodies or end contacts, so no reference
 * into those lists may be kept across one.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.hpp"
#include "engine/core/Guarded.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collider2D.hpp"

namespace Engine {

namespace {

// Which side of a new contact is told first: plain triggers, then dynamic ones, then the moving side.
int TellingRank(bool trigger, bool moving) {
    // The contact's side with the lower rank becomes side a, which is told first.
    return trigger ? (moving ? 1 : 0) : 2;
}

// The message is passed as a lambda, so the name is formatted only if Guarded asks for it.
template <class F>
void GuardedCall(const char* what, const GameObject& object, F&& call) {
    Guarded(
        "PHYSICS", [&] { return fmt::format("{} on \"{}\"", what, object.GetName()); },
        std::forward<F>(call));
}

}  // namespace

// The first call installs the world and hooks Step in after the fixed step; later calls return the
// installed world, so the hook is not added again for each collider.
PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
    if (PhysicsWorld* world = runtime.Modules().Find<PhysicsWorld>())
        return *world;
    // The hook looks the world up at every step, so it never reaches one that has gone.
    runtime.AddHook(FrameHook::AfterFixedStep, [&runtime] {
        if (PhysicsWorld* world = runtime.Modules().Find<PhysicsWorld>())
            world->Step();
    });
    return runtime.Modules().Install(std::unique_ptr<PhysicsWorld>(new PhysicsWorld()));
}

// Resetting the slot number makes a remaining collider behave as if switched off, so its own
// destructor does not call back into this world.
PhysicsWorld::~PhysicsWorld() {
    // The runtime frees its objects before its modules, so normally no collider is left here; one that
    // is still in the world exists, since a collider leaves the world before it goes.
    for (Body& b : _bodies)
        if (b.live)
            b.collider->_body = ColliderBase::kNoBody;
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::Add(ColliderBase& collider) {
    // Joining twice is harmless: the collider keeps its slot and is counted once.
    if (collider._body != ColliderBase::kNoBody)
        return;
    std::uint32_t id;
    // Freed slots are used first, so _bodies grows only to the largest number of colliders present
    // at one time.
    if (!_freeBodies.empty()) {
        id = _freeBodies.back();
        _freeBodies.pop_back();
    } else {
        id = static_cast<std::uint32_t>(_bodies.size());
        _bodies.emplace_back();
    }
    Body& b = _bodies[id];
    b.collider = &collider;
    b.object = &collider.GetGameObject();
    b.space = static_cast<std::uint8_t>(collider._space);
    b.trigger = collider.IsTrigger();
    b.moving = collider.IsOnMovingSide();
    b.live = true;
    // The volume is not computed here. Until the next step reads it, the body counts as a member
    // of its grid but has no entry there.
    b.hasShape = false;
    b.filedIn = kNotFiled;
    collider._body = id;
    ++_liveBodies;
    ++_grids[static_cast<std::size_t>(GridOf(b))].members;
    MarkDirty(id);
}

void PhysicsWorld::Remove(ColliderBase& collider) {
    const std::uint32_t id = collider._body;
    // The last test makes sure the slot still belongs to this collider before anything is
    // released.
    if (id == ColliderBase::kNoBody || id >= _bodies.size() || _bodies[id].collider != &collider)
        return;
    // Contacts refer to bodies by slot number, so they must end before the slot can be handed out
    // again. EndContact takes the contact off this list, which lets the loop finish.
    while (!_bodies[id].contacts.empty())
        EndContact(_bodies[id].contacts.back());
    Unfile(id);
    Body& b = _bodies[id];
    // The count is lowered while the trigger and moving flags still name the grid that was
    // counted.
    --_grids[static_cast<std::size_t>(GridOf(b))].members;
    b.collider = nullptr;
    b.object = nullptr;
    b.live = false;
    b.dirty = false;
    b.hasShape = false;
    collider._body = ColliderBase::kNoBody;
    --_liveBodies;
    _freeBodies.push_back(id);
}

void PhysicsWorld::MarkMoved(ColliderBase& collider) {
    // This range check also rejects kNoBody, which is the largest 32-bit value.
    if (collider._body < _bodies.size())
        MarkDirty(collider._body);
}

void PhysicsWorld::Reclassify(ColliderBase& collider) {
    const std::uint32_t id = collider._body;
    if (id >= _bodies.size())
        return;
    // The order matters: the entry and the count leave the old grid before the flags change, then
    // the count goes to the new one. The next step files the body there.
    Unfile(id);
    Body& b = _bodies[id];
    --_grids[static_cast<std::size_t>(GridOf(b))].members;
    b.trigger = collider.IsTrigger();
    b.moving = collider.IsOnMovingSide();
    ++_grids[static_cast<std::size_t>(GridOf(b))].members;
    // Contacts that the new kind does not allow end at the next step, when its overlaps are looked up.
    MarkDirty(id);
}

void PhysicsWorld::MarkDirty(std::uint32_t id) {
    Body& b = _bodies[id];
    // The flag keeps a collider that moves many times between steps down to one entry in _dirty.
    if (b.dirty)
        return;
    b.dirty = true;
    _dirty.push_back(id);
}

void PhysicsWorld::Unfile(std::uint32_t id) {
    Body& b = _bodies[id];
    // A body that joined or changed kind since the last step has no grid entry to take out.
    if (b.filedIn == kNotFiled)
        return;
    _grids[b.filedIn].grid.Remove(id, b.placement);
    b.filedIn = kNotFiled;
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::AreTouching(const ColliderBase& a, const ColliderBase& b) const {
    if (a._body >= _bodies.size() || b._body >= _bodies.size())
        return false;
    // The search is linear in the contacts of the first collider only, which suffices because each
    // contact is listed on both sides.
    for (std::uint32_t cid : _bodies[a._body].contacts) {
        const Contact& c = _contacts[cid];
        if (c.a == b._body || c.b == b._body)
            return true;
    }
    return false;
}

std::size_t PhysicsWorld::ContactCountOf(const ColliderBase& collider) const {
    return collider._body < _bodies.size() ? _bodies[collider._body].contacts.size() : 0;
}

void PhysicsWorld::ForEachContactOf(const ColliderBase& collider,
                                    const std::function<void(ColliderBase&)>& visit) const {
    if (collider._body >= _bodies.size())
        return;
    const std::uint32_t id = collider._body;
    // EndContact fills gaps from the back of the list, so its order means nothing. The serials
    // restore the order in which contacts started.
    std::vector<std::uint32_t> ids = _bodies[id].contacts;
    std::sort(ids.begin(), ids.end(),
              [&](std::uint32_t x, std::uint32_t y) { return _contacts[x].serial < _contacts[y].serial; });
    // All partners are collected before the first visit, so a visit that ends contacts or adds
    // bodies cannot disturb the loop.
    std::vector<Ref<ColliderBase>> partners;
    partners.reserve(ids.size());
    for (std::uint32_t cid : ids) {
        const Contact& c = _contacts[cid];
        partners.emplace_back(_bodies[c.a == id ? c.b : c.a].collider);
    }
    for (const auto& p : partners)
        if (ColliderBase* other = p.Get())
            visit(*other);
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Step() {
    if (_stepping) {
        Log::Warning("PHYSICS: Step was called from inside a contact callback; the call is ignored");
        return;
    }
    _stepping = true;
    _stats = {};

    // 1. Read the placement of every collider that moved.
    _work.clear();
    // Moves are counted per grid, so that each grid can decide on its own whether to rebuild.
    std::array<std::size_t, 4> movedIn{};
    for (std::uint32_t id : _dirty) {
        Body& b = _bodies[id];
        // A slot freed and reused between steps is listed twice. The first pass clears dirty and
        // the second stops here; a slot still free fails the live test.
        if (!b.live || !b.dirty)
            continue;
        b.dirty = false;
        b.shape = b.collider->ComputeWorldShape();
        b.bounds = b.shape.Bounds();
        b.hasShape = true;
        ++movedIn[static_cast<std::size_t>(GridOf(b))];
        _work.push_back(id);
    }
    _dirty.clear();
    _stats.moved = _work.size();

    // 2. File them: a grid that grew or mostly moved is rebuilt, the others take the moves one by one.
    std::array<bool, 4> rebuilt{};
    for (std::size_t g = 0; g < _grids.size(); ++g) {
        if (!NeedsRebuild(_grids[g], movedIn[g]))
            continue;
        RebuildGrid(static_cast<int>(g));
        rebuilt[g] = true;
    }
    for (std::uint32_t id : _work) {
        Body& b = _bodies[id];
        const auto g = static_cast<std::uint8_t>(GridOf(b));
        // The rebuild has already filed this body with its new bounds.
        if (rebuilt[g])
            continue;
        if (b.filedIn == g) {
            _grids[g].grid.Move(id, b.placement, b.bounds);
        } else {
            Unfile(id);
            b.placement = _grids[g].grid.Insert(id, b.bounds);
            b.filedIn = g;
        }
    }

    // 3. Compare the overlaps of the moved colliders with the contacts they had.
    for (std::uint32_t id : _work)
        UpdateContacts(id);

    // 4. Tell what started, then what goes on. Callbacks may end contacts or add colliders, so nothing
    // is held across them but slot numbers checked against serials.
    std::swap(_telling, _entered);
    _entered.clear();
    for (const ContactKey& key : _telling) {
        // An earlier callback in this loop may have ended the contact, in which case neither side
        // hears of it.
        if (!IsCurrent(key))
            continue;
        ++_stats.entered;
        TellEnter(_contacts[key.first]);
    }
    _telling.clear();
    RaiseStays();
    CompactOrder();
    _stepping = false;
}

void PhysicsWorld::Rebuild() {
    for (std::size_t g = 0; g < _grids.size(); ++g)
        RebuildGrid(static_cast<int>(g));
}

bool PhysicsWorld::NeedsRebuild(const Grid& g, std::size_t movedInGrid) const {
    if (g.members == 0)
        return false;
    if (!g.built)
        return true;
    // Growth since the last build: a grid built for 10 members is rebuilt from 37 on, since 2 * 10
    // + 16 is 36. The constant keeps small grids from rebuilding at every few additions.
    if (g.members > 2 * g.builtFor + 16)
        return true;
    // More than 64 moves that are also over half of the members: 65 moves trigger a rebuild among
    // 129 members, but not among 130.
    return movedInGrid > 64 && 2 * movedInGrid > g.members;
}

void PhysicsWorld::RebuildGrid(int index) {
    Grid& g = _grids[static_cast<std::size_t>(index)];
    std::vector<float> extents;
    std::vector<std::uint32_t> members;
    for (std::uint32_t id = 0; id < _bodies.size(); ++id) {
        Body& b = _bodies[id];
        if (!b.live || GridOf(b) != index)
            continue;
        // The old entry needs no separate removal, because the whole grid is reset below.
        b.filedIn = kNotFiled;
        // A collider switched on since the last step has no placement yet: the next step files it.
        if (!b.hasShape)
            continue;
        const glm::vec3 size = b.bounds.max - b.bounds.min;
        extents.push_back(std::max({size.x, size.y, size.z}));
        members.push_back(id);
    }
    g.grid.Reset(Physics::UniformGrid::SuggestCellSize(extents), members.size());
    for (std::uint32_t id : members) {
        Body& b = _bodies[id];
        b.placement = g.grid.Insert(id, b.bounds);
        b.filedIn = static_cast<std::uint8_t>(index);
    }
    g.built = true;
    // This is the size that NeedsRebuild measures later growth against; it includes members still
    // waiting for their first volume.
    g.builtFor = g.members;
    ++_rebuilds;
}

// A fresh number per query makes all earlier seen and hit marks lapse without clearing them. Zero
// is never returned, because UpdateContacts writes it to hit to cancel a mark.
std::uint32_t PhysicsWorld::NextStamp() {
    if (++_stamp == 0) {
        // Wrapped after four billion queries: old marks could match again.
        for (Body& b : _bodies)
            b.seen = b.hit = 0;
        _stamp = 1;
    }
    return _stamp;
}

void PhysicsWorld::UpdateContacts(std::uint32_t id) {
    const std::uint32_t stamp = NextStamp();
    _found.clear();
    {
        Body& self = _bodies[id];
        // Marking the body itself as seen keeps it from being tested against itself; for others
        // the mark limits a query to one test each, however often they are reported.
        self.seen = stamp;
        const auto visit = [&](std::uint32_t j) {
            Body& o = _bodies[j];
            if (o.seen == stamp)
                return;
            o.seen = stamp;
            ++_stats.candidates;
            // Two non-triggers fail the second test and two plain triggers the third; colliders of
            // one object fail the first.
            if (o.object == self.object || !(self.trigger || o.trigger) || !(self.moving || o.moving))
                return;
            // The cheap bounds test spares most distant pairs the exact shape test.
            if (!self.bounds.Overlaps(o.bounds))
                return;
            ++_stats.pairTests;
            if (!Physics::Overlaps(self.shape, o.shape))
                return;
            o.hit = stamp;
            _found.push_back(j);
        };
        // Space 0 uses grids 0 and 1, space 1 uses grids 2 and 3. The even one holds plain
        // triggers, the odd one the moving side, so 3D and 2D bodies never meet.
        const std::size_t base = static_cast<std::size_t>(self.space) * 2;
        // Plain triggers only touch the moving side, so only the moving side looks among them.
        if (self.moving)
            _grids[base].grid.Query(self.bounds, visit);
        _grids[base + 1].grid.Query(self.bounds, visit);
    }
    std::vector<std::uint32_t>& had = _bodies[id].contacts;
    // Going backwards is required: EndContact moves the last entry into the gap, and that entry
    // has already been checked.
    for (std::size_t k = had.size(); k-- > 0;) {
        const Contact& c = _contacts[had[k]];
        Body& partner = _bodies[c.a == id ? c.b : c.a];
        if (partner.hit == stamp)
            partner.hit = 0;  // still touching: not new
        else
            EndContact(had[k]);
    }
    // Hits still marked had no contact before. When both bodies of a pair moved, the second one's
    // turn finds the contact made by the first, so no duplicate arises.
    for (std::uint32_t j : _found)
        if (_bodies[j].hit == stamp)
            BeginContact(id, j);
}

void PhysicsWorld::BeginContact(std::uint32_t i, std::uint32_t j) {
    const Body& bi = _bodies[i];
    const Body& bj = _bodies[j];
    const int ri = TellingRank(bi.trigger, bi.moving), rj = TellingRank(bj.trigger, bj.moving);
    // Equal ranks, such as two dynamic triggers, are settled by the lower slot number, so the
    // order does not depend on which body was examined first.
    if (rj < ri || (rj == ri && j < i))
        std::swap(i, j);
    std::uint32_t cid;
    if (!_freeContacts.empty()) {
        cid = _freeContacts.back();
        _freeContacts.pop_back();
    } else {
        cid = static_cast<std::uint32_t>(_contacts.size());
        _contacts.emplace_back();
    }
    Contact& c = _contacts[cid];
    c.a = i;
    c.b = j;
    // A new serial on each use of a slot tells this contact apart from earlier ones kept in the
    // same slot.
    c.serial = ++_serial;
    c.live = true;
    _bodies[i].contacts.push_back(cid);
    _bodies[j].contacts.push_back(cid);
    ++_liveContacts;
    // _order lasts across steps and drives the stay events, while _entered serves only this step's
    // enter calls.
    _order.emplace_back(cid, c.serial);
    _entered.emplace_back(cid, c.serial);
}

void PhysicsWorld::EndContact(std::uint32_t cid) {
    Contact& c = _contacts[cid];
    // Ending a contact twice must not put its slot on the free list twice.
    if (!c.live)
        return;
    for (std::uint32_t side : {c.a, c.b}) {
        auto& list = _bodies[side].contacts;
        if (const auto it = std::find(list.begin(), list.end(), cid); it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    }
    c.live = false;
    --_liveContacts;
    // The key in _order is left behind; IsCurrent rejects it until CompactOrder drops it.
    _freeContacts.push_back(cid);
}

// If slot 3 held serial 7 and was reused under serial 12, the key (3, 7) no longer matches,
// although the slot is live.
bool PhysicsWorld::IsCurrent(const ContactKey& key) const {
    return key.first < _contacts.size() && _contacts[key.first].live &&
           _contacts[key.first].serial == key.second;
}

// The contact is taken by value because a callback may end it and free its slot while the second
// side is still to be told.
void PhysicsWorld::TellEnter(Contact contact) {
    const bool flat = _bodies[contact.a].space == 1;
    const Ref<ColliderBase> first(_bodies[contact.a].collider);
    const Ref<ColliderBase> second(_bodies[contact.b].collider);
    // Both sides hear of a contact that started, even when the first one's callback ends it.
    for (const auto& [receiver, other] : {std::pair{first, second}, std::pair{second, first}}) {
        ColliderBase* side = receiver.Get();
        if (!side)
            continue;
        const Ref<GameObject> object(&side->GetGameObject());
        // Object, partner and component list are looked up afresh on every pass, since any
        // callback may destroy, deactivate or change them. Telling this side stops once its object
        // is inactive or the partner is gone.
        for (std::size_t k = 0;; ++k) {
            GameObject* o = object.Get();
            ColliderBase* partner = other.Get();
            if (!o || !partner || !o->IsActiveInHierarchy() || k >= o->GetComponentList().size())
                break;
            Component& c = *o->GetComponentList()[k];
            if (!c.IsAlive() || !c.IsEnabled())
                continue;
            if (flat)
                GuardedCall("OnTriggerEnter2D", *o,
                            [&] { c.OnTriggerEnter2D(static_cast<Collider2D&>(*partner)); });
            else
                GuardedCall("OnTriggerEnter", *o,
                            [&] { c.OnTriggerEnter(static_cast<Collider&>(*partner)); });
        }
    }
}

// Contacts that started in this step are already in _order, so they get a stay right after their
// enter.
void PhysicsWorld::RaiseStays() {
    if (_order.empty())
        return;
    _telling.assign(_order.begin(), _order.end());
    for (const ContactKey& key : _telling) {
        for (int side = 0; side < 2; ++side) {
            // Checked before each side: unlike an enter, a stay is not passed to the second side
            // once the first has ended the contact.
            if (!IsCurrent(key))
                break;
            const Contact& c = _contacts[key.first];
            ColliderBase* self = _bodies[side == 0 ? c.a : c.b].collider;
            ColliderBase* other = _bodies[side == 0 ? c.b : c.a].collider;
            if (_bodies[c.a].space == 1) {
                auto& s = static_cast<Collider2D&>(*self);
                if (s.TriggerStay.HasSubscribers())
                    GuardedCall("TriggerStay", s.GetGameObject(),
                                [&] { s.TriggerStay.Invoke(static_cast<Collider2D&>(*other)); });
            } else {
                auto& s = static_cast<Collider&>(*self);
                if (s.TriggerStay.HasSubscribers())
                    GuardedCall("TriggerStay", s.GetGameObject(),
                                [&] { s.TriggerStay.Invoke(static_cast<Collider&>(*other)); });
            }
        }
    }
    _telling.clear();
}

void PhysicsWorld::CompactOrder() {
    // Clearing waits until old keys pile up: with 10 live contacts it runs from 52 keys on.
    // Erasing keeps the remaining keys in starting order, which the stay events rely on.
    if (_order.size() < 2 * _liveContacts + 32)
        return;
    std::erase_if(_order, [&](const ContactKey& key) { return !IsCurrent(key); });
}

}  // namespace Engine
