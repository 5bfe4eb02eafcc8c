#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/physics/Shapes.hpp"
#include "engine/physics/UniformGrid.hpp"

namespace Engine {

class ColliderBase;
class GameObject;
class Runtime;

// The trigger contacts of one runtime. Colliders join it when they are enabled and leave it when they
// are switched off; the runtime steps it after every fixed step. A step reads the placement of the
// colliders that moved (or were switched on, or changed shape) since the last one, files them in the
// broad phase, looks for their overlaps there and compares with the contacts they had: contacts that
// ended are dropped silently, new ones are told once (OnTriggerEnter / OnTriggerEnter2D to every enabled
// component of both objects), then the stay events of every current contact are raised. Colliders that
// stand still cost nothing per step: a contact can only start or end when one of its two sides moves.
//
// The broad phase keeps four hashed grids: 3D and 2D, each split into plain triggers and the moving side
// (see ColliderBase). A plain trigger looks only among the moving side, so a level's worth of triggers
// filed at once costs one short query each. A grid is rebuilt, with a cell size fitted to its colliders,
// when it has grown to more than twice the count it was built for or when most of it moved in one step.
//
// Callbacks may switch colliders off (their own included), move them, make or destroy objects: a
// contact that ended before its turn is not told; what changed counts from the next step.
class PhysicsWorld final : public Object {
public:
    // The world of `runtime`, made on first use and kept among the runtime's modules (Runtime::Modules)
    // until the runtime ends. It runs after every fixed step of the runtime (FrameHook::AfterFixedStep).
    static PhysicsWorld& Of(Runtime& runtime);

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Brings contacts up to date with the colliders' current placements and reports what started.
    void Step();
    // Files every collider in the broad phase again, with cell sizes fitted to them.
    void Rebuild();

    struct StepStats {
        std::size_t moved = 0;       // colliders whose placement was read again
        std::size_t candidates = 0;  // colliders the broad phase offered to the moved ones
        std::size_t pairTests = 0;   // exact overlap tests, after the pair rules and the bounds
        std::size_t entered = 0;     // contacts told
    };
    const StepStats& GetLastStepStats() const { return _stats; }
    std::size_t GetColliderCount() const { return _liveBodies; }
    std::size_t GetContactCount() const { return _liveContacts; }
    std::uint64_t GetRebuildCount() const { return _rebuilds; }

private:
    friend class ColliderBase;

    PhysicsWorld() = default;

    static constexpr std::uint8_t kNotFiled = 0xFF;

    struct Body {
        ColliderBase* collider = nullptr;
        const GameObject* object = nullptr;
        Physics::WorldShape shape;
        Physics::Aabb bounds;
        Physics::UniformGrid::Placement placement;
        std::vector<std::uint32_t> contacts;
        std::uint32_t seen = 0;  // query stamps
        std::uint32_t hit = 0;
        std::uint8_t space = 0;  // 0: 3D, 1: 2D
        std::uint8_t filedIn = kNotFiled;
        bool live = false;
        bool dirty = false;
        bool hasShape = false;
        bool trigger = false;
        bool moving = false;
    };

    struct Contact {
        std::uint32_t a = 0;  // the trigger side (a plain trigger before a dynamic one)
        std::uint32_t b = 0;
        std::uint64_t serial = 0;
        bool live = false;
    };
    using ContactKey = std::pair<std::uint32_t, std::uint64_t>;  // slot and serial

    struct Grid {
        Physics::UniformGrid grid;
        std::size_t members = 0;  // live bodies of this kind, filed or not
        std::size_t builtFor = 0;
        bool built = false;
    };

    // --- for ColliderBase ---
    void Add(ColliderBase& collider);
    void Remove(ColliderBase& collider);
    void MarkMoved(ColliderBase& collider);
    void Reclassify(ColliderBase& collider);
    bool AreTouching(const ColliderBase& a, const ColliderBase& b) const;
    std::size_t ContactCountOf(const ColliderBase& collider) const;
    void ForEachContactOf(const ColliderBase& collider,
                          const std::function<void(ColliderBase&)>& visit) const;

    static int GridOf(const Body& b) { return b.space * 2 + (b.moving ? 1 : 0); }
    void MarkDirty(std::uint32_t id);
    void Unfile(std::uint32_t id);
    bool NeedsRebuild(const Grid& g, std::size_t movedInGrid) const;
    void RebuildGrid(int index);
    std::uint32_t NextStamp();
    void UpdateContacts(std::uint32_t id);
    void BeginContact(std::uint32_t i, std::uint32_t j);
    void EndContact(std::uint32_t contact);
    bool IsCurrent(const ContactKey& key) const;
    void TellEnter(Contact contact);
    void RaiseStays();
    void CompactOrder();

    std::vector<Body> _bodies;
    std::vector<std::uint32_t> _freeBodies;
    std::size_t _liveBodies = 0;
    std::vector<std::uint32_t> _dirty;
    std::vector<std::uint32_t> _work;
    std::vector<std::uint32_t> _found;
    std::array<Grid, 4> _grids;

    std::vector<Contact> _contacts;
    std::vector<std::uint32_t> _freeContacts;
    std::size_t _liveContacts = 0;
    std::uint64_t _serial = 0;
    std::vector<ContactKey> _order;  // contacts in the order they started; ended ones linger until compacted
    std::vector<ContactKey> _entered;
    std::vector<ContactKey> _telling;

    std::uint32_t _stamp = 0;
    std::uint64_t _rebuilds = 0;
    bool _stepping = false;
    StepStats _stats;
};

}  // namespace Engine
